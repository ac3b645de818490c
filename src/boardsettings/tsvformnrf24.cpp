/*
 * Shows twelve command boxes and passes their texts on when Button8 is clicked. okRequested leaves
 * the dialog open: the receiver decides and calls acceptClose to close it, or refuse with the
 * index of the box to correct. Positions are calculated in dialogsResized instead of by a layout.
 */
#include "tsvformnrf24.h"

#include "ui/languagepass.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kClassName = QStringLiteral("TsvFormNrf24");
constexpr int kMargin = 20;
constexpr int kBoxWidth = 75;
constexpr int kBoxHeight = 24;
constexpr int kGap = 12;
constexpr int kButtonHeight = 30;
// Three boxes and two gaps make 249 pixels across; four rows and three gaps make 132 down.
constexpr int kGridWidth = 3 * kBoxWidth + 2 * kGap;
constexpr int kGridHeight = 4 * kBoxHeight + 3 * kGap;

const char *kStyleSheet = R"(
QLineEdit { border: 1px solid #868e96; border-radius: 3px; font-size: 12px; }
QLineEdit:focus { border-color: #1c7ed6; }
QPushButton {
    color: #212529; font-size: 13px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9ecef);
    border: 1px solid #adb5bd; border-radius: 4px;
}
QPushButton:hover { background: #e7f5ff; border-color: #4dabf7; }
)";
} // namespace

TsvFormNrf24::TsvFormNrf24(MessageLayer *layer, const QString &language, const QStringList &commands)
    : DialogFrame(layer, kClassName,
                  Look{QSize(kGridWidth + 2 * kMargin, kGridHeight + 3 * kMargin + kButtonHeight), 0.1, true,
                       20, Qt::black, Qt::white}),
      m_language(language)
{
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    for (int i = 0; i < 12; ++i) {
        // value(i) gives an empty text past the end of the list, so fewer than twelve commands
        // leave the last boxes blank.
        auto *edit = new QLineEdit(commands.value(i), pDialogs);
        edit->setObjectName(QStringLiteral("nrfkey%1").arg(i + 1));
        edit->setAlignment(Qt::AlignCenter);
        edit->resize(kBoxWidth, kBoxHeight);
        m_boxes[std::size_t(i)] = edit;
    }
    Button8 = new QPushButton(QStringLiteral("确定"), pDialogs);
    Button8->setObjectName(QStringLiteral("Button8"));
    Button8->resize(90, kButtonHeight);
    // Clicking the button leaves the focus in the box being edited.
    Button8->setFocusPolicy(Qt::NoFocus);
    connect(Button8, &QPushButton::clicked, this, &TsvFormNrf24::Button8Click);
    dialogsResized();
    SetLanguage();
}

void TsvFormNrf24::dialogsResized()
{
    // Button8 is created after the boxes, so once it is set they can all be moved.
    if (!Button8)
        return;
    // Box 7 lies in column 1 of row 2: 87 pixels right of left and 92 from the top. In a panel 289
    // wide, left is 20.
    const int left = (pDialogs->width() - kGridWidth) / 2;
    for (int i = 0; i < 12; ++i)
        m_boxes[std::size_t(i)]->move(left + (i % 3) * (kBoxWidth + kGap),
                                      kMargin + (i / 3) * (kBoxHeight + kGap));
    Button8->move(pDialogs->width() - kMargin - Button8->width(),
                  pDialogs->height() - kMargin - kButtonHeight);
}

void TsvFormNrf24::SetLanguage()
{
    LanguagePass(kClassName, m_language).applyToControls(this);
}

QStringList TsvFormNrf24::texts() const
{
    QStringList t;
    for (const QLineEdit *edit : m_boxes)
        t << edit->text();
    return t;
}

void TsvFormNrf24::Button8Click()
{
    if (!isClosing())
        emit okRequested(texts());
}

void TsvFormNrf24::acceptClose()
{
    // This dialog does not override btExitClick, so the close cross does not pass through
    // okRequested.
    DialogFrame::btExitClick();
}

void TsvFormNrf24::refuse(int box)
{
    // An index outside 0 to 11 is ignored. Otherwise the text is selected, ready to be typed over.
    if (box < 0 || box >= int(m_boxes.size()))
        return;
    QLineEdit *edit = m_boxes[std::size_t(box)];
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
