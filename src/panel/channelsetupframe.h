#pragma once

#include "link/motiongate.h"
#include "ui/dialogframe.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// One channel's setup over the main window: its limits, trim, speed limit and name, and
// the soft start that all channels share. OK hands the values back; nothing is kept or
// sent before that.
class ChannelSetupFrame final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelSetupFrame)
    friend class DialogFrame;

public:
    // Captions and tips in the window's language, by the key of the text table.
    using Texts = std::function<QString(const QString &key)>;
    using Accepted = std::function<void(const ChannelSetup &setup, int softStart)>;

    static ChannelSetupFrame *CurrentChannelSetup() { return current<ChannelSetupFrame>(); }

    int channel() const { return m_channel; }
    QSpinBox *minimumBox() const { return m_minimum; }
    QSpinBox *maximumBox() const { return m_maximum; }
    QSpinBox *trimBox() const { return m_trim; }
    QSpinBox *speedBox() const { return m_speed; }
    QSpinBox *softStartBox() const { return m_softStart; }
    QLineEdit *nameBox() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The values as the boxes hold them now.
    ChannelSetup setup() const;
    void okClick();

private:
    ChannelSetupFrame(MessageLayer *layer, int channel, const ChannelSetup &setup, int softStart, const Texts &texts,
                      Accepted accepted);

    int m_channel;
    QSpinBox *m_minimum = nullptr;
    QSpinBox *m_maximum = nullptr;
    QSpinBox *m_trim = nullptr;
    QSpinBox *m_speed = nullptr;
    QSpinBox *m_softStart = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    Accepted m_accepted;
};

// Shows the dialog for the channel unless one is open; returns it, or null then.
ChannelSetupFrame *ShowChannelSetupFrame(MessageLayer *layer, int channel, const ChannelSetup &setup, int softStart,
                                         const ChannelSetupFrame::Texts &texts, ChannelSetupFrame::Accepted accepted);
