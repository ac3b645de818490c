#include "tmsgframe.h"

#include "closecross.h"
#include "dialogpicture.h"
#include "languagepass.h"
#include "messagelayer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr QSize kPanelSize(420, 160);
constexpr int kPictureColumn = 110;
constexpr int kPictureSize = 96;
constexpr int kButtonRowHeight = 35;
constexpr int kButtonWidth = 60;
constexpr int kButtonGap = 3;
constexpr int kMessageSideMargin = 10;
constexpr int kInputWidth = 125;
constexpr int kInputHeight = 26;
constexpr int kInputMaxGrowth = 200;
const char *const kTag = "tag";

constexpr std::array<const char *, kMsgDlgBtnCount> kButtonNames = {
    "btYes", "btNo", "btOK", "btCancel", "btAbort", "btRetry",
    "btIgnore", "btAll", "btNoToAll", "btYesToAll", "btHelp", "btClose",
};

const char *kStyleSheet = R"(
QPushButton[look="btnstyle"] {
    color: #212529; font-size: 13px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9ecef);
    border: 1px solid #adb5bd; border-radius: 4px; padding: 0;
}
QPushButton[look="btnstyle"]:hover { background: #e7f5ff; border-color: #4dabf7; }
QPushButton[look="btnstyle"]:focus { border: 2px solid #1c7ed6; }
QPushButton[look="btnstyle"]:pressed { background: #d0ebff; }
QLabel#vMsg { color: #212529; font-size: 14px; }
QLineEdit#Edit1 { color: #1864ab; font-size: 15px; border: 1px solid #adb5bd; border-radius: 3px; background: white; }
QLineEdit#Edit1:focus { border-color: #339af0; }
QScrollArea#pMsg, QScrollArea#hsbbuttons { background: transparent; border: none; }
QWidget#pMsgViewport, QWidget#hsbViewport { background: transparent; }
)";

bool isCopyKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier);
}

bool isPressKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
} // namespace

TMsgFrame::TMsgFrame(MessageLayer *layer)
    : DialogFrame(layer, QStringLiteral("TMsgFrame"), Look{kPanelSize, 0.1, true, 16, Qt::black, Qt::white})
    , m_language(layer->language())
{
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    btExit->setProperty(kTag, int(TMsgDlgBtn::mbOK));

    Layout3 = new QWidget(pDialogs);
    Layout3->setObjectName(QStringLiteral("Layout3"));
    const std::array<const char *, 5> pictureNames = {"imgWarning", "imgError", "imgInformation", "imgConfirmation",
                                                      "imgCustom"};
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        auto *img = new QLabel(Layout3);
        img->setObjectName(QString::fromLatin1(pictureNames[i]));
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        img->setPixmap(dialogPicture(TMsgDlgType(i), kPictureSize, devicePixelRatioF()));
        img->resize(kPictureSize, kPictureSize);
        img->setVisible(TMsgDlgType(i) == TMsgDlgType::mtInformation);
        m_pictures[i] = img;
    }
    imgWarning = m_pictures[0];
    imgError = m_pictures[1];
    imgInformation = m_pictures[2];
    imgConfirmation = m_pictures[3];
    imgCustom = m_pictures[4];

    pMessage = new QWidget(pDialogs);
    pMessage->setObjectName(QStringLiteral("pMessage"));

    pMsg = new QScrollArea(pMessage);
    pMsg->setObjectName(QStringLiteral("pMsg"));
    pMsg->viewport()->setObjectName(QStringLiteral("pMsgViewport"));
    pMsg->setFrameShape(QFrame::NoFrame);
    pMsg->setWidgetResizable(false);
    pMsg->setFocusPolicy(Qt::NoFocus);
    vMsg = new QLabel;
    vMsg->setObjectName(QStringLiteral("vMsg"));
    vMsg->setTextFormat(Qt::PlainText); // file names and replies are never markup
    vMsg->setWordWrap(false);
    vMsg->setAttribute(Qt::WA_TransparentForMouseEvents);
    pMsg->setWidget(vMsg);
    // The areas are see-through: the panel's face shows behind message and buttons.
    pMsg->viewport()->setAutoFillBackground(false);
    vMsg->setAutoFillBackground(false);

    hsbbuttons = new QScrollArea(pMessage);
    hsbbuttons->setObjectName(QStringLiteral("hsbbuttons"));
    hsbbuttons->viewport()->setObjectName(QStringLiteral("hsbViewport"));
    hsbbuttons->setFrameShape(QFrame::NoFrame);
    hsbbuttons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hsbbuttons->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hsbbuttons->setWidgetResizable(false);
    hsbbuttons->setFocusPolicy(Qt::NoFocus);
    pButtons = new QWidget;
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->resize(0, kButtonRowHeight);
    hsbbuttons->setWidget(pButtons);
    hsbbuttons->setAlignment(Qt::AlignHCenter | Qt::AlignTop); // centres the row
    hsbbuttons->viewport()->setAutoFillBackground(false);
    pButtons->setAutoFillBackground(false);

    Edit1 = new QLineEdit(pMessage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->resize(kInputWidth, kInputHeight);
    Edit1->installEventFilter(this);
    Edit1->hide();

    layoutPanel();
}

void TMsgFrame::layoutPanel()
{
    const int w = pDialogs->width();
    const int h = pDialogs->height();
    Layout3->setGeometry(0, 0, kPictureColumn, h);
    for (QLabel *img : m_pictures)
        img->move(kPictureColumn - img->width(), img->y());
    // Margins of the message side: left 1.5 (rounded up), top, right and bottom 3.
    pMessage->setGeometry(kPictureColumn + 2, 3, std::max(0, w - kPictureColumn - 2 - 3), std::max(0, h - 6));
    const int mw = pMessage->width();
    const int mh = pMessage->height();
    hsbbuttons->setGeometry(0, mh - kButtonRowHeight, mw, kButtonRowHeight);
    const int areaBottom = hsbbuttons->isHidden() ? mh : mh - kButtonRowHeight;
    pMsg->setGeometry(kMessageSideMargin, 0, std::max(0, mw - 2 * kMessageSideMargin), std::max(0, areaBottom));
    placeMessage(m_placement);
    if (!Edit1->isHidden())
        placeInput();
}

void TMsgFrame::dialogsResized()
{
    layoutPanel();
}

void TMsgFrame::SetMsg(const QString &Value)
{
    m_msg = Value;
    const int keptHeight = vMsg->height();
    vMsg->setWordWrap(false);
    // CR LF breaks the line; a lone CR would show as a stray glyph.
    QString shown = Value;
    shown.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    vMsg->setText(shown);
    m_oneLineWidth = vMsg->sizeHint().width();
    vMsg->resize(m_oneLineWidth, keptHeight);
    vMsg->setAlignment(Qt::AlignCenter);
    if (m_oneLineWidth >= pMsg->width() && !Value.contains(QLatin1StringView("\r\n"))) {
        vMsg->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        vMsg->setWordWrap(true);
        vMsg->resize(pMsg->width(), keptHeight);
    }
}

void TMsgFrame::placeMessage(MessagePlacement placement)
{
    m_placement = placement;
    const int areaW = pMsg->width();
    const int areaH = pMsg->height();
    // A wrapped message is as wide as the area; an unwrapped one as wide as its
    // widest line, and the area scrolls when that is wider.
    const int w = vMsg->wordWrap() ? areaW : std::max(m_oneLineWidth, areaW);
    const int textH = vMsg->wordWrap() ? vMsg->heightForWidth(w) : vMsg->sizeHint().height();
    if (placement == MessagePlacement::Fill) {
        vMsg->setGeometry(0, 0, w, std::max(textH, areaH));
        pMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // Over the input box the message keeps to the top, on its own height.
        vMsg->setGeometry(0, 0, w, textH);
    }
}

void TMsgFrame::placeInput()
{
    const QRect area = pMsg->geometry();
    Edit1->move(area.x() + (area.width() - kInputWidth) / 2, area.y() + area.height() - 30);
    Edit1->raise();
}

void TMsgFrame::SetDialogType(TMsgDlgType Value)
{
    // Only the kind's own picture shows; two would sit side by side in the column.
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        QLabel *img = m_pictures[i];
        const bool mine = TMsgDlgType(i) == Value;
        if (mine)
            img->move(kPictureColumn - img->width(), (Layout3->height() - img->height()) / 2);
        img->setVisible(mine);
    }
}

void TMsgFrame::SetButtons(TMsgDlgButtons Value)
{
    int n = 0;
    // From the highest value down, each new button taking the leftmost place: the row
    // reads Yes, No, OK, Cancel … from left to right.
    for (int value = kMsgDlgBtnCount - 1; value >= 0; --value) {
        if (!(Value & (1u << value)))
            continue;
        auto *b = new QPushButton(pButtons);
        b->setObjectName(QString::fromLatin1(kButtonNames[std::size_t(value)]));
        b->setText(b->objectName().mid(2));
        b->setProperty(kTag, value);
        b->setProperty("look", QStringLiteral("btnstyle"));
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonClick(b); });
        ++n;
    }
    // Yes, No, Cancel … in the window's language.
    LanguagePass(QStringLiteral("TMsgFrame"), m_language).applyToControls(pButtons);
    pExit->setVisible(n == 0);
    hsbbuttons->setVisible(n > 0);
    if (n > 0) {
        pButtons->resize((kButtonWidth + kButtonGap) * n + 8, kButtonRowHeight);
        const QList<QPushButton *> row = buttonsInOrder();
        for (int i = 0; i < row.size(); ++i)
            row[i]->setGeometry(4 + i * (kButtonWidth + kButtonGap), 5, kButtonWidth, kButtonRowHeight - 10);
        if (hsbbuttons->width() < pButtons->width())
            pDialogs->resize(pDialogs->width() + pButtons->width() - hsbbuttons->width(), pDialogs->height());
    }
    layoutPanel();
}

QList<QPushButton *> TMsgFrame::buttonsInOrder() const
{
    QList<QPushButton *> row = pButtons->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(row.begin(), row.end(), [](const QPushButton *a, const QPushButton *b) {
        return a->property(kTag).toInt() < b->property(kTag).toInt();
    });
    return row;
}

QPushButton *TMsgFrame::button(TMsgDlgBtn which) const
{
    for (QPushButton *b : buttonsInOrder()) {
        if (b->property(kTag).toInt() == int(which))
            return b;
    }
    return nullptr;
}

void TMsgFrame::SetDefaultButton(TMsgDlgBtn Value)
{
    QPushButton *b = button(Value);
    setDefaultButton(b);
    if (b)
        b->setFocus(Qt::OtherFocusReason);
}

QPushButton *TMsgFrame::escapeButton() const
{
    // The button that gives up; a lone button is the only answer there is. Abort and
    // the like are actions, not a way out, so a box of them ignores Escape.
    for (TMsgDlgBtn which : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbClose, TMsgDlgBtn::mbNo}) {
        if (QPushButton *b = button(which))
            return b;
    }
    const QList<QPushButton *> row = buttonsInOrder();
    return row.size() == 1 ? row.first() : nullptr;
}

void TMsgFrame::ButtonClick(QObject *Sender)
{
    // One answer per box: a second click before the frame goes must not repeat the
    // caller's action (a delete or a format sent twice).
    if (m_answered)
        return;
    m_answered = true;
    const auto button = TMsgDlgBtn(Sender->property(kTag).toInt());
    if (IsInputDialog) {
        IsInputDialog = false;
        if (FOkProc)
            FOkProc(Edit1->text(), button);
    } else {
        IsInputDialog = false;
        if (FCloseDialogProc)
            FCloseDialogProc(button);
    }
    startClosing();
}

void TMsgFrame::btExitClick()
{
    ButtonClick(btExit);
}

void TMsgFrame::Edit1KeyDown(QKeyEvent *)
{
    if (Edit1->width() >= kInputMaxGrowth)
        return;
    const int w = 8 * int(Edit1->text().size()) + 20;
    if (w > kInputWidth)
        Edit1->resize(w, Edit1->height()); // the left edge stays, the box grows rightwards
}

void TMsgFrame::copyMessage() const
{
    QApplication::clipboard()->setText(m_msg);
}

void TMsgFrame::FrameKeyDown(QKeyEvent *event)
{
    if (isCopyKey(event))
        copyMessage();
    event->accept();
}

bool TMsgFrame::event(QEvent *event)
{
    // Ctrl+C belongs to the box, not to a shortcut of the window beneath it.
    if (event->type() == QEvent::ShortcutOverride && isCopyKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return DialogFrame::event(event);
}

bool TMsgFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        Edit1KeyDown(key);
        // Without a selection there is nothing of the input to copy: copy the message.
        if (isCopyKey(key) && !Edit1->hasSelectedText()) {
            copyMessage();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton *>(watched)) {
        // A focused button is pressed by Enter or the space bar alone.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isPressKey(key)) {
            const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (!mods && !key->isAutoRepeat())
                static_cast<QPushButton *>(watched)->click();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && qobject_cast<QPushButton *>(watched)) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
            return true; // the press already clicked
    }
    return DialogFrame::eventFilter(watched, event);
}

void fxMessageDlg(MessageLayer *layer, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                  TMsgDlgBtn DefaultButton, TfxInputCloseDialogProc CloseDialogProc)
{
    TMsgFrame *frame = DialogFrame::createOnce<TMsgFrame>(layer);
    if (!frame)
        return; // a box is on screen: this one is dropped and never calls back
    frame->IsInputDialog = false;
    frame->SetMsg(Msg);
    frame->placeMessage(TMsgFrame::MessagePlacement::Fill);
    frame->SetButtons(Buttons);
    frame->SetDialogType(DlgType);
    frame->Edit1->hide();
    frame->FCloseDialogProc = std::move(CloseDialogProc);
    frame->setCancelButton(frame->escapeButton());
    frame->showFrame();
    frame->SetDefaultButton(DefaultButton);
}

void fxInputBox(MessageLayer *layer, const QString &Msg, const QString &Default, TfxInputOkProc OkProc)
{
    TMsgFrame *frame = DialogFrame::createOnce<TMsgFrame>(layer);
    if (!frame)
        return;
    frame->IsInputDialog = true;
    frame->SetMsg(Msg);
    frame->Edit1->setText(Default);
    frame->Edit1->show();
    frame->placeInput();
    frame->placeMessage(TMsgFrame::MessagePlacement::Top);
    frame->SetButtons(msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    frame->SetDialogType(TMsgDlgType::mtInformation);
    frame->FOkProc = std::move(OkProc);
    frame->showFrame();
    frame->SetDefaultButton(TMsgDlgBtn::mbOK); // no such button: no button takes the focus
    // The text box does, so the user can type at once; Enter there answers Yes, and
    // Escape answers No.
    frame->Edit1->setFocus(Qt::OtherFocusReason);
    frame->setDefaultButton(frame->button(TMsgDlgBtn::mbYes));
    frame->setCancelButton(frame->escapeButton());
}

void afterMessageBoxes(QObject *context, std::function<void()> then)
{
    TMsgFrame *open = TMsgFrame::CurrentMsgFrame();
    if (!open) {
        then();
        return;
    }
    QObject::connect(open, &QObject::destroyed, context, [context, then = std::move(then)]() mutable {
        afterMessageBoxes(context, std::move(then));
    });
}
