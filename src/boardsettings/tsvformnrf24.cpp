#include "tsvformnrf24.h"

#include <QLineEdit>

namespace {
constexpr int kMargin = 20;
constexpr int kBoxWidth = 75;
constexpr int kBoxHeight = 24;
constexpr int kGap = 12;
constexpr int kButtonHeight = 30;
constexpr int kGridWidth = 3 * kBoxWidth + 2 * kGap;
constexpr int kGridHeight = 4 * kBoxHeight + 3 * kGap;

const char *kBoxStyle = R"(
QLineEdit { border: 1px solid #868e96; border-radius: 3px; font-size: 12px; }
QLineEdit:focus { border-color: #1c7ed6; }
)";

QStringList boxNames()
{
    QStringList names;
    for (int k = 1; k <= KeyMapFrame::kKeys; ++k)
        names << QStringLiteral("nrfkey%1").arg(k);
    return names;
}
} // namespace

TsvFormNrf24::TsvFormNrf24(MessageLayer *layer, const QString &language, const QStringList &commands)
    : KeyMapFrame(layer,
                  Look{QSize(kGridWidth + 2 * kMargin, kGridHeight + 3 * kMargin + kButtonHeight), 0.1, true,
                       20, Qt::black, Qt::white},
                  Parts{QStringLiteral("TsvFormNrf24"), boxNames(), QStringLiteral("Button8"), kBoxStyle},
                  language, commands)
{
    for (QLineEdit *edit : m_boxes) {
        edit->setAlignment(Qt::AlignCenter);
        edit->resize(kBoxWidth, kBoxHeight);
    }
    dialogsResized();
    SetLanguage();
}

void TsvFormNrf24::dialogsResized()
{
    const int left = (pDialogs->width() - kGridWidth) / 2;
    for (int i = 0; i < kKeys; ++i)
        m_boxes[std::size_t(i)]->move(left + (i % 3) * (kBoxWidth + kGap),
                                      kMargin + (i / 3) * (kBoxHeight + kGap));
    placeOkButton(kMargin);
}
