#include "tsvformchooselang.h"

#include "messagelayer.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr QSize kBoxSize(385, 418);
constexpr qreal kFrameOpacity = 0.7;

const char *kChooserStyle = R"(
QLabel#Label16 { color: #a5d8ff; font-size: 16pt; }
QPushButton {
    font-size: 16pt; color: #0b3a4a;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe4e8);
    border: 1px solid #9fb3bb; border-radius: 6px;
}
QPushButton:hover { background: #e3fafc; border-color: #3bc9db; }
QPushButton:focus { border: 2px solid #1c7ed6; }
QPushButton:pressed { background: #c5f6fa; }
)";
} // namespace

TsvFormChooselang::TsvFormChooselang(MessageLayer *layer, ChosenProc chosen)
    : DialogFrame(layer, QStringLiteral("TsvFormChooselang"),
                  // The box keeps its own face so its title stays readable over the servo panel.
                  Look{kBoxSize, 0.1 * kFrameOpacity, false, 20, Qt::black, QColor::fromRgba(0xDC065B79)})
    , m_chosen(std::move(chosen))
{
    setStyleSheet(QString::fromLatin1(kChooserStyle));
    pMsgBackGround->setObjectName(QStringLiteral("Rectangle2"));

    Label16 = new QLabel(QStringLiteral("请选择语言（Choose Language）"), pDialogs);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setGeometry(7, 16, 371, 57);
    Label16->setAlignment(Qt::AlignCenter);
    Label16->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Each button names its language in that language, whatever is current.
    auto makeButton = [this](const char *name, const QString &text, int y) {
        auto *b = new QPushButton(text, pDialogs);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(106, y, 179, 50);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    BtnChinese = makeButton("BtnChinese", QStringLiteral("简体中文"), 107);
    BtnChineseTW = makeButton("BtnChineseTW", QStringLiteral("繁体中文"), 182);
    BtnEnglish = makeButton("BtnEnglish", QStringLiteral("English"), 257);
    connect(BtnChinese, &QPushButton::clicked, this, &TsvFormChooselang::BtnChineseClick);
    connect(BtnChineseTW, &QPushButton::clicked, this, &TsvFormChooselang::BtnChineseTWClick);
    connect(BtnEnglish, &QPushButton::clicked, this, &TsvFormChooselang::BtnEnglishClick);
}

void TsvFormChooselang::BtnChineseClick()
{
    choose(QStringLiteral("zh-CN"));
}

void TsvFormChooselang::BtnChineseTWClick()
{
    choose(QStringLiteral("zh-TW"));
}

void TsvFormChooselang::BtnEnglishClick()
{
    choose(QStringLiteral("English"));
}

void TsvFormChooselang::choose(const QString &language)
{
    // The first choice counts; a second click while the chooser goes does nothing.
    if (isClosing())
        return;
    if (m_chosen)
        m_chosen(language);
    // The chooser goes even if the settings could not be written: the window has
    // switched language and reported the failed write, and the user can go on.
    btExitClick();
}

TsvFormChooselang *ShowChooselangFrame(MessageLayer *layer, TsvFormChooselang::ChosenProc chosen)
{
    return DialogFrame::showOnce<TsvFormChooselang>(layer, std::move(chosen));
}
