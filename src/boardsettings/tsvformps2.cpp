#include "tsvformps2.h"

#include "settings/settings.h"

#include <QLineEdit>
#include <QSvgWidget>

static void initBoardSettingsResources()
{
    Q_INIT_RESOURCE(boardsettings);
}

namespace {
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

const char *kBoxStyle = R"(
QLineEdit { background: rgba(255, 255, 255, 230); border: 1px solid #868e96; border-radius: 3px; font-size: 12px; }
QLineEdit:focus { border-color: #1c7ed6; }
)";
} // namespace

TsvFormPs2::TsvFormPs2(MessageLayer *layer, const QString &language, const QStringList &commands)
    : KeyMapFrame(
          layer,
          Look{QSize(kPictureSize.width() + 2 * kMargin, kPictureSize.height() + 3 * kMargin + kButtonHeight),
               0.1, true, 20, Qt::black, Qt::white},
          Parts{QStringLiteral("TsvFormPs2"), Settings::ps2Keys(), QStringLiteral("ps2btnok"), kBoxStyle},
          language, commands)
{
    initBoardSettingsResources();

    auto *image = new QSvgWidget(QStringLiteral(":/boardsettings/ps2pad.svg"), pDialogs);
    image->setObjectName(QStringLiteral("Image3"));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image3 = image;
    for (int i = 0; i < kKeys; ++i)
        m_boxes[std::size_t(i)]->resize(i == 0 ? kNarrowBox : kBoxWidth, kBoxHeight);

    dialogsResized();
    SetLanguage();
}

void TsvFormPs2::dialogsResized()
{
    const QPoint origin(kMargin, kMargin);
    Image3->setGeometry(QRect(origin, kPictureSize));
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->move(origin + kBoxPlaces[i]);
        m_boxes[i]->raise();
    }
    placeOkButton(kMargin);
}
