#pragma once

#include "timeline/mirrorpairs.h"
#include "ui/dialogframe.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Mirror pairs…": the left and right channels that "Mirror rows" swaps, each with
// "swap" or "swap and invert about the reference"; the humanoid and hexapod buttons
// fill in the pairs of those layouts. OK hands the pairs on; the cross drops them.
class TsvFormMirrorPairs final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormMirrorPairs)
    friend class DialogFrame;

public:
    // The texts it shows, in the window's language.
    struct Texts
    {
        QString swap;
        QString invert;
        QString pairLine;  // "S%1 ↔ S%2: %3"
        QString taken;     // a channel already paired, or paired with itself
    };

    static TsvFormMirrorPairs *current() { return DialogFrame::current<TsvFormMirrorPairs>(); }

    MirrorPairs pairs() const { return m_pairs; }
    void setPairs(const MirrorPairs &pairs);
    // Adds the pair the boxes show; false, saying why, when a channel is taken.
    bool addPair();
    void removePair();

    QSpinBox *leftBox() const { return m_left; }
    QSpinBox *rightBox() const { return m_right; }
    QComboBox *modeBox() const { return m_mode; }
    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

signals:
    void accepted(const MirrorPairs &pairs);

private:
    TsvFormMirrorPairs(MessageLayer *layer, const MirrorPairs &pairs, Texts texts);

    Texts m_texts;
    MirrorPairs m_pairs;
    QListWidget *m_list = nullptr;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_right = nullptr;
    QComboBox *m_mode = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_ok = nullptr;
};
