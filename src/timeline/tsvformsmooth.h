#pragma once

#include "timeline/motionsmoothing.h"
#include "ui/dialogframe.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Smooth…": the easing and the step of the short rows, with what the list becomes.
// Every change asks for a preview; OK keeps it, Cancel, Escape or the cross drop it.
class TsvFormSmooth final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormSmooth)
    friend class DialogFrame;

public:
    static TsvFormSmooth *current() { return DialogFrame::current<TsvFormSmooth>(); }

    MotionSmoothing::Easing easing() const;
    int step() const;
    // What the preview found, in words; OK waits for at least one move.
    void setSummary(const QString &text, bool smoothable);

    QComboBox *easingBox() const { return m_easing; }
    QSpinBox *stepBox() const { return m_step; }
    QPushButton *okButton() const { return m_ok; }
    void btExitClick() override;

signals:
    void settingsChanged();
    void accepted();
    void rejected();

private:
    // easings: the four easings' names in the window's language.
    TsvFormSmooth(MessageLayer *layer, const QStringList &easings);

    QComboBox *m_easing = nullptr;
    QSpinBox *m_step = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_answered = false;
};
