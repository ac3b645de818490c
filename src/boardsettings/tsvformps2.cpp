#include "tsvformps2.h"

#include "app/settings.h"
#include "ui/languagepass.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSvgWidget>

static void initBoardSettingsResources()
{
    Q_INIT_RESOURCE(boardsettings);
}

namespace {
const QString kClassName = QStringLiteral("TsvFormPs2");
constexpr int kMargin = 16;
constexpr int kBoxWidth = 73;
constexpr int kBoxHeight = 22;
constexpr int kButtonHeight = 30;

// Where each box stands on the picture, beside its key, in the order of the keys.
constexpr std::array<QPoint, 12> kBoxPlaces = {{
    {78, 93},   // PS2_L_U, above the pad's up arm
    {74, 185},  // PS2_L_D
    {2, 139},   // PS2_L_L
    {145, 139}, // PS2_L_R
    {3, 38},    // PS2_L_1, left of L1
    {3, 12},    // PS2_L_2
    {311, 88},  // PS2_R_U, above the triangle
    {311, 190}, // PS2_R_D
    {236, 139}, // PS2_R_L
    {386, 139}, // PS2_R_R
    {384, 38},  // PS2_R_1, right of R1
    {384, 12},  // PS2_R_2
}};
constexpr int kNarrowBox = 65; // PS2_L_U sits between the shoulder and the pad

const char *kStyleSheet = R"(
QLineEdit { background: rgba(255, 255, 255, 230); border: 1px solid #868e96; border-radius: 3px; font-size: 12px; }
QLineEdit:focus { border-color: #1c7ed6; }
QPushButton {
    color: #212529; font-size: 13px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9ecef);
    border: 1px solid #adb5bd; border-radius: 4px;
}
QPushButton:hover { background: #e7f5ff; border-color: #4dabf7; }
)";
} // namespace

TsvFormPs2::TsvFormPs2(MessageLayer *layer, const QString &language, const QStringList &commands)
    : DialogFrame(
          layer, kClassName,
          Look{QSize(kPictureSize.width() + 2 * kMargin, kPictureSize.height() + 3 * kMargin + kButtonHeight),
               0.1, true, 20, Qt::black, Qt::white}),
      m_language(language)
{
    initBoardSettingsResources();
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    auto *image = new QSvgWidget(QStringLiteral(":/boardsettings/ps2pad.svg"), pDialogs);
    image->setObjectName(QStringLiteral("Image3"));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image3 = image;

    const QStringList names = Settings::ps2Keys();
    for (int i = 0; i < 12; ++i) {
        auto *edit = new QLineEdit(commands.value(i), pDialogs);
        edit->setObjectName(names.at(i));
        edit->resize(i == 0 ? kNarrowBox : kBoxWidth, kBoxHeight);
        m_boxes[std::size_t(i)] = edit;
    }

    ps2btnok = new QPushButton(QStringLiteral("确定"), pDialogs);
    ps2btnok->setObjectName(QStringLiteral("ps2btnok"));
    ps2btnok->resize(90, kButtonHeight);
    ps2btnok->setFocusPolicy(Qt::NoFocus);
    connect(ps2btnok, &QPushButton::clicked, this, &TsvFormPs2::ps2btnokClick);

    dialogsResized();
    SetLanguage();
}

void TsvFormPs2::dialogsResized()
{
    if (!ps2btnok)
        return;
    const QPoint origin(kMargin, kMargin);
    Image3->setGeometry(QRect(origin, kPictureSize));
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->move(origin + kBoxPlaces[i]);
        m_boxes[i]->raise();
    }
    ps2btnok->move(pDialogs->width() - kMargin - ps2btnok->width(),
                   pDialogs->height() - kMargin - kButtonHeight);
}

void TsvFormPs2::SetLanguage()
{
    LanguagePass(kClassName, m_language).applyToControls(this);
}

QStringList TsvFormPs2::texts() const
{
    QStringList t;
    for (const QLineEdit *edit : m_boxes)
        t << edit->text();
    return t;
}

void TsvFormPs2::ps2btnokClick()
{
    if (!isClosing())
        emit okRequested(texts());
}

void TsvFormPs2::acceptClose()
{
    DialogFrame::btExitClick();
}

void TsvFormPs2::refuse(int box)
{
    if (box < 0 || box >= int(m_boxes.size()))
        return;
    QLineEdit *edit = m_boxes[std::size_t(box)];
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
