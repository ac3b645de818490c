/*
 * Shows the state of an update process and passes the user's clicks back to it. The process's
 * changed signal leads to SetUpdateState, which picks page, texts and buttons from the current
 * state, while its progress signal goes to ShowProgress for the bar and the byte counts.
 * BtnUpdateClick asks the process for its state again to decide what a click means. A frame opened
 * with visible false stays hidden until a newer version is found and a three second timer has run,
 * or closes unseen. When the new program is ready, requestRestart hands the final step to the
 * host's callback.
 */
#include "tsvformupdate.h"

#include "update/aniindicator.h"
#include "update/fileassociation.h"
#include "update/updateversion.h"
#include "ui/buttonstyle.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"
#include "ui/texttable.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr QSize kPanelSize(600, 340);
constexpr int kLeftWidth = 170;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 30;
constexpr int kDetailHeight = 34;
constexpr auto kShowFrameDelay = 3000ms;
const QString kClassName = QStringLiteral("TsvFormUpdate");
const QColor kLeftColour = QColor::fromRgba(0xDC065B79);

// The selectors match the object names given in buildPages; a label renamed there loses its style.
const char *kStyleSheet = R"(
QLabel#LabelCheckHint, QLabel#LabelDownFile { color: #212529; font-size: 16px; }
QLabel#LabelDownBytes { color: #495057; font-size: 13px; }
QLabel#LabelFinishHint { color: #ff7f50; font-size: 25px; }
QLabel#LabelInfoHint { color: #ff7f50; font-size: 14px; }
QLabel#LabelDetail { color: #868e96; font-size: 11px; }
QPlainTextEdit#MemoMessage { background: white; border: 1px solid #dee2e6; font-size: 13px; }
)";

// A picture over a hint, both in the middle of the page.
void centreOnPage(QWidget *page, QWidget *picture, int gap, QLabel *hint)
{
    auto *column = new QVBoxLayout(page);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the middle.
    column->addStretch(1);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(gap);
    column->addWidget(hint);
    column->addStretch(1);
}

// The finish page's picture: a green check mark, or a red cross when the program
// could not be replaced.
QPixmap finishPicture(bool success)
{
    const int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(success ? QColor(0x2F, 0x9E, 0x44) : QColor(0xE0, 0x31, 0x31));
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    QPen pen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (success) {
        QPainterPath tick;
        tick.moveTo(18, 33);
        tick.lineTo(28, 43);
        tick.lineTo(46, 22);
        p.drawPath(tick);
    } else {
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    }
    return pixmap;
}

QLabel *makeLabel(const char *name, QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    // Translated texts differ in length, so a long one wraps instead of being cut off.
    label->setWordWrap(true);
    return label;
}
} // namespace

// Members are initialised in the order of their declaration, so m_host must stay declared before
// m_process: the process is built from m_host.config after host has been moved into it.
TsvFormUpdate::TsvFormUpdate(MessageLayer *layer, Host host, bool visible)
    : DialogFrame(layer, kClassName, Look{kPanelSize, 0.1, true, 20, Qt::black, Qt::white})
    , m_host(std::move(host))
    , m_process(m_host.config)
    , m_showFrame(visible)
{
    setStyleSheet(QString::fromLatin1(kStyleSheet) + QLatin1String(kDialogButtonStyle));
    ShowFrameTimer.setSingleShot(true);
    ShowFrameTimer.setInterval(kShowFrameDelay);
    connect(&ShowFrameTimer, &QTimer::timeout, this, &TsvFormUpdate::ShowFrameTimerTimer);

    RectangleLeft = new QWidget(pDialogs);
    RectangleLeft->setObjectName(QStringLiteral("RectangleLeft"));
    // Mouse events on the left side pass through to what lies beneath, as if this widget were not
    // there.
    RectangleLeft->setAttribute(Qt::WA_TransparentForMouseEvents);
    RectangleLeft->installEventFilter(this);
    RectangleMain = new QWidget(pDialogs);
    RectangleMain->setObjectName(QStringLiteral("RectangleMain"));
    buildPages();

    BtnUpdate = new QPushButton(QStringLiteral("检查更新"), RectangleMain);
    BtnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    BtnClose = new QPushButton(QStringLiteral("关闭"), RectangleMain);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *b : {BtnUpdate, BtnClose}) {
        b->resize(kButtonWidth, kButtonHeight);
        // The buttons can be reached with Tab, but a click does not move the focus to them.
        b->setFocusPolicy(Qt::TabFocus);
    }
    // Enter starts nothing on its own here: what BtnUpdate does changes as the update
    // goes on.
    setCancelButton(BtnClose);
    connect(BtnUpdate, &QPushButton::clicked, this, &TsvFormUpdate::BtnUpdateClick);
    connect(BtnClose, &QPushButton::clicked, this, &TsvFormUpdate::BtnCloseClick);

    // Connected before CheckUpdate is called below, so that even a result reported at once reaches
    // the frame.
    connect(&m_process, &UpdateProcess::changed, this, &TsvFormUpdate::SetUpdateState);
    connect(&m_process, &UpdateProcess::progress, this, &TsvFormUpdate::ShowProgress);
    connect(&m_process, &UpdateProcess::readyToRestart, this, &TsvFormUpdate::requestRestart);

    // The order matters: SetLanguage fills the widgets through SetUpdateState, so they must all
    // exist by now, and the check starts last, when the frame can show its outcome.
    dialogsResized();
    SetLanguage(m_host.language);
    CheckUpdate();
}

void TsvFormUpdate::buildPages()
{
    TabControl = new QStackedWidget(RectangleMain);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    auto addPage = [this](const char *name) {
        // Made without a parent; addWidget gives the page to the stack, which then owns it.
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        TabControl->addWidget(page);
        return page;
    };

    TabItemCheck = addPage("TabItemCheck");
    AniIndicatorWait = new AniIndicator(TabItemCheck);
    AniIndicatorWait->setObjectName(QStringLiteral("AniIndicatorWait"));
    AniIndicatorWait->setFixedSize(48, 48);
    LabelCheckHint = makeLabel("LabelCheckHint", TabItemCheck, Qt::AlignCenter);
    centreOnPage(TabItemCheck, AniIndicatorWait, 12, LabelCheckHint);

    TabItemInfo = addPage("TabItemInfo");
    MemoMessage = new QPlainTextEdit(TabItemInfo);
    MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
    MemoMessage->setReadOnly(true);
    MemoMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    LabelInfoHint = makeLabel("LabelInfoHint", TabItemInfo, Qt::AlignLeft | Qt::AlignVCenter);
    auto *info = new QVBoxLayout(TabItemInfo);
    info->setContentsMargins(0, 0, 0, 0);
    // The notes take all the height that the hint leaves, and the whole page when the hint is
    // hidden.
    info->addWidget(MemoMessage, 1);
    info->addWidget(LabelInfoHint);

    TabItemDown = addPage("TabItemDown");
    LabelDownFile = makeLabel("LabelDownFile", TabItemDown, Qt::AlignLeft | Qt::AlignVCenter);
    LabelDownBytes = makeLabel("LabelDownBytes", TabItemDown, Qt::AlignRight | Qt::AlignVCenter);
    // The counts stay on one line; the file label beside them has the stretch and gives way
    // instead.
    LabelDownBytes->setWordWrap(false);
    ProgressBarDown = new QProgressBar(TabItemDown);
    ProgressBarDown->setObjectName(QStringLiteral("ProgressBarDown"));
    // Matches the whole percentages that ShowProgress computes.
    ProgressBarDown->setRange(0, 100);
    ProgressBarDown->setTextVisible(false);
    auto *labels = new QHBoxLayout;
    labels->addWidget(LabelDownFile, 1);
    labels->addWidget(LabelDownBytes);
    auto *down = new QVBoxLayout(TabItemDown);
    down->addStretch(1);
    down->addLayout(labels);
    down->addWidget(ProgressBarDown);
    down->addStretch(1);

    TabItemFinish = addPage("TabItemFinish");
    ImageFinish = new QLabel(TabItemFinish);
    ImageFinish->setObjectName(QStringLiteral("ImageFinish"));
    ImageFinish->setPixmap(finishPicture(true));
    LabelFinishHint = makeLabel("LabelFinishHint", TabItemFinish, Qt::AlignCenter);
    centreOnPage(TabItemFinish, ImageFinish, 8, LabelFinishHint);

    // A child of RectangleMain and not of a page, so the text stays in view whichever page is
    // current.
    m_detail = makeLabel("LabelDetail", RectangleMain, Qt::AlignLeft | Qt::AlignTop);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TsvFormUpdate::dialogsResized()
{
    if (!RectangleMain)
        return;
    const int w = pDialogs->width();
    const int h = pDialogs->height();
    // A panel 600 wide gives 170, since a third would be 200; below 510 the left side shrinks to a
    // third.
    const int left = qMin(kLeftWidth, w / 3);
    RectangleLeft->setGeometry(0, 0, left, h);
    RectangleMain->setGeometry(left, 0, w - left, h);
    const int mw = RectangleMain->width();
    const int buttonsTop = h - kMargin - kButtonHeight;
    const int detailTop = buttonsTop - 6 - kDetailHeight;
    // With a height of 340 the buttons start at 294 and the detail at 254, so the pages run from
    // 24 for 230 pixels and end where the detail begins.
    TabControl->setGeometry(kMargin, kMargin + 8, mw - 2 * kMargin, detailTop - kMargin - 8);
    m_detail->setGeometry(kMargin, detailTop, mw - 2 * kMargin, kDetailHeight);
    BtnClose->move(mw - kMargin - kButtonWidth, buttonsTop);
    BtnUpdate->move(mw - kMargin - 2 * kButtonWidth - 10, buttonsTop);
}

bool TsvFormUpdate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RectangleLeft && event->type() == QEvent::Paint) {
        paintLeft();
        return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

void TsvFormUpdate::paintLeft()
{
    QPainter p(RectangleLeft);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = RectangleLeft->rect();
    // Rounded on the left only, to sit flush with the white page on the right.
    QPainterPath shape;
    shape.addRoundedRect(r, 4, 4);
    QPainterPath square;
    // A square-cornered right half, united with the rounded shape, fills in the two corners on
    // that side.
    square.addRect(r.adjusted(r.width() / 2, 0, 0, 0));
    shape = shape.united(square);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, kLeftColour.lighter(125));
    fill.setColorAt(1, kLeftColour);
    p.fillPath(shape, fill);

    // At a width of 170 the icon is 96 and starts at 37; at a width of 100 it shrinks to 60.
    const qreal icon = qMin(r.width() - 40, 96.0);
    QSvgRenderer svg(FileAssociation::iconSvg());
    svg.render(&p, QRectF((r.width() - icon) / 2, r.height() * 0.28, icon, icon));
    p.setPen(QColor(0xDD, 0xDD, 0xDD));
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    const qreal textTop = r.height() * 0.28 + icon + 12;
    p.drawText(QRectF(0, textTop, r.width(), 26), Qt::AlignCenter, QStringLiteral("KORVAND"));
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRectF(0, textTop + 26, r.width(), 18), Qt::AlignCenter,
               QStringLiteral("V") + m_host.config.ownVersion);
}

QString TsvFormUpdate::LangString(const QString &key) const
{
    return TextTable::builtIn().LangString(key, m_host.language);
}

void TsvFormUpdate::SetLanguage(const QString &language)
{
    // Stored first, because LangString reads the language from m_host when the state texts are
    // built.
    m_host.language = language;
    LanguagePass(kClassName, language).applyToControls(this);
    // The texts that follow the state come after the fixed captions.
    SetUpdateState();
}

void TsvFormUpdate::CheckUpdate()
{
    m_process.CheckUpdate();
}

QWidget *TsvFormUpdate::page(TsvUpdateState state) const
{
    // There is no default case, so a compiler that checks enum switches can point out a new state
    // that has no page yet.
    switch (state) {
    case TsvUpdateState::usCheck:
    case TsvUpdateState::usNoNew:
        return TabItemCheck;
    case TsvUpdateState::usInfo:
    case TsvUpdateState::usPackaged:
        return TabItemInfo;
    case TsvUpdateState::usDown:
    case TsvUpdateState::usVerify:
    case TsvUpdateState::usUpdate:
        return TabItemDown;
    case TsvUpdateState::usUpdateOK:
    case TsvUpdateState::usInstallFailed:
        break;
    }
    return TabItemFinish;
}

void TsvFormUpdate::ShowTab(QWidget *page)
{
    TabControl->setCurrentWidget(page);
}

// Builds the display afresh from the process and not from the previous state, which lets
// SetLanguage call it too, just to translate the texts.
void TsvFormUpdate::SetUpdateState()
{
    const TsvUpdateState state = m_process.state();
    const QString hint = m_process.hintKey().isEmpty() ? QString() : LangString(m_process.hintKey());
    const bool retry = m_process.retryOffered();
    ShowTab(page(state));
    m_detail->setText(m_process.detail());
    // Closing is barred while the executable is being replaced; btExitClick tests the same state
    // for closes that do not come from this button.
    BtnClose->setEnabled(state != TsvUpdateState::usUpdate);
    const bool restart = state == TsvUpdateState::usUpdateOK && m_process.restartOffered();
    // One button serves three purposes. A retry goes before a restart in the captions below, and
    // the upgrade caption is set in the usInfo case.
    BtnUpdate->setVisible(retry || restart || state == TsvUpdateState::usInfo);
    if (retry)
        BtnUpdate->setText(LangString(QStringLiteral("TsvFormUpdate.Retry")));
    else if (restart)
        BtnUpdate->setText(LangString(QStringLiteral("TsvFormUpdate.Restart")));

    switch (state) {
    case TsvUpdateState::usCheck:
    case TsvUpdateState::usNoNew:
        LabelCheckHint->setText(hint);
        // It turns only during a running check: a failed one that offers a retry hides it, and so
        // does usNoNew.
        AniIndicatorWait->setVisible(!retry && state == TsvUpdateState::usCheck);
        AniIndicatorWait->setRunning(!retry && state == TsvUpdateState::usCheck);
        break;
    case TsvUpdateState::usInfo:
    case TsvUpdateState::usPackaged:
        MemoMessage->setPlainText(m_process.updateInfo().UpdateMsg);
        // Both states show the notes, but the hint belongs to usPackaged, where no upgrade is
        // offered.
        LabelInfoHint->setVisible(state == TsvUpdateState::usPackaged);
        LabelInfoHint->setText(state == TsvUpdateState::usPackaged ? hint : QString());
        if (state == TsvUpdateState::usInfo)
            BtnUpdate->setText(LangString(QStringLiteral("TsvFormUpdate.Upgrade")));
        break;
    case TsvUpdateState::usDown:
    case TsvUpdateState::usVerify:
    case TsvUpdateState::usUpdate:
        LabelDownFile->setText(hint);
        // A download starts again from zero instead of showing the figures of an earlier try. With
        // a retry on offer they stay, showing how far it got.
        if (state == TsvUpdateState::usDown && !retry) {
            LabelDownBytes->setText(QStringLiteral("0KB / 0KB"));
            ProgressBarDown->setValue(0);
        }
        break;
    case TsvUpdateState::usUpdateOK:
    case TsvUpdateState::usInstallFailed:
        ImageFinish->setPixmap(finishPicture(state == TsvUpdateState::usUpdateOK));
        LabelFinishHint->setText(hint);
        break;
    }
    if (state != TsvUpdateState::usCheck)
        AniIndicatorWait->setRunning(false);

    // Checked in the background: only a newer version brings the frame up; otherwise
    // it goes unseen once the check is over.
    if (!m_showFrame && !isVisible() && !m_process.busy() && !isClosing()) {
        // SetLanguage comes through here from the constructor before the check starts, so an idle
        // usCheck without a retry counts as no result yet and must not close the frame. Any other
        // idle state without a newer version is final for a background check.
        if (m_process.NewUpgrade())
            ShowFrameTimer.start();
        else if (state != TsvUpdateState::usCheck || retry)
            startClosing();
    }
}

void TsvFormUpdate::requestRestart()
{
    // Without a callback nothing happens and this program keeps running.
    if (!m_host.restart)
        return;
    // The host may call back much later, when the frame could be gone. The guarded pointer is null
    // then, and the answer false tells the host not to end.
    QPointer<TsvFormUpdate> self(this);
    m_host.restart([self] { return self && self->m_process.startNewProgram(); });
}

void TsvFormUpdate::ShowProgress(qint64 position, qint64 size)
{
    // Drops a signal that comes after the download state, and an unknown or zero size, by which
    // the next line would divide.
    if (m_process.state() != TsvUpdateState::usDown || size <= 0)
        return;
    // Multiplied in 64 bits and narrowed after the division: 1536000 of 6144000 bytes gives 25,
    // shown as 1500 KB / 6000 KB.
    ProgressBarDown->setValue(int(position * 100 / size));
    LabelDownBytes->setText(QString::number(position / 1024) + QStringLiteral(" KB") + QStringLiteral(" / ")
                            + QString::number(size / 1024) + QStringLiteral(" KB"));
}

void TsvFormUpdate::ShowFrameTimerTimer()
{
    ShowFrameTimer.stop();
    // Set before showing, so that a later state change no longer takes the background path and
    // closes the frame.
    m_showFrame = true;
    showFrame();
}

void TsvFormUpdate::BtnUpdateClick()
{
    switch (m_process.state()) {
    case TsvUpdateState::usCheck:
        // The method is public and can be called without the button, so a check already running is
        // not started twice.
        if (m_process.retryOffered())
            m_process.CheckUpdate();
        break;
    case TsvUpdateState::usInfo:
        m_process.StartDownload();
        break;
    case TsvUpdateState::usDown:
        // In this state the button is visible only when a retry is offered.
        m_process.RetryDownload();
        break;
    case TsvUpdateState::usUpdateOK:
        m_process.RestartProgram();
        break;
    default:
        break;
    }
}

void TsvFormUpdate::BtnCloseClick()
{
    btExitClick();
}

void TsvFormUpdate::btExitClick()
{
    if (isClosing() || m_process.state() == TsvUpdateState::usUpdate)
        return;
    // A background frame may still be waiting to appear; without this it could come up while
    // closing. The transfer is cancelled next, before the base class closes the frame.
    ShowFrameTimer.stop();
    m_process.cancel();
    DialogFrame::btExitClick();
}

TsvFormUpdate *ShowUpdate(MessageLayer *layer, TsvFormUpdate::Host host, bool visible)
{
    TsvFormUpdate *frame = DialogFrame::createOnce<TsvFormUpdate>(layer, std::move(host), visible);
    // A background frame is left hidden here; ShowFrameTimerTimer shows it later if there is
    // something to offer.
    if (frame && visible)
        frame->showFrame();
    return frame;
}
