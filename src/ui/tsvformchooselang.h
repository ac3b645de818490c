#pragma once

#include "dialogframe.h"

#include <functional>

class QLabel;
class QPushButton;

// The language chooser of the first start. It has no close cross and ignores clicks
// beside it: it goes only once a language is chosen.
class TsvFormChooselang final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormChooselang)
    friend class DialogFrame;

public:
    // Receives "zh-CN", "zh-TW" or "English"; the window applies and saves it.
    using ChosenProc = std::function<void(const QString &language)>;

    static TsvFormChooselang *CurrentChooselang() { return current<TsvFormChooselang>(); }

    void BtnChineseClick();
    void BtnChineseTWClick();
    void BtnEnglishClick();

    QPushButton *chineseButton() const { return BtnChinese; }
    QPushButton *chineseTWButton() const { return BtnChineseTW; }
    QPushButton *englishButton() const { return BtnEnglish; }
    QLabel *title() const { return Label16; }

private:
    TsvFormChooselang(MessageLayer *layer, ChosenProc chosen);
    void choose(const QString &language);

    QLabel *Label16 = nullptr;
    QPushButton *BtnChinese = nullptr;
    QPushButton *BtnChineseTW = nullptr;
    QPushButton *BtnEnglish = nullptr;
    ChosenProc m_chosen;
};

// Shows the chooser over the window unless one is shown; returns it, or null then.
TsvFormChooselang *ShowChooselangFrame(MessageLayer *layer, TsvFormChooselang::ChosenProc chosen);
