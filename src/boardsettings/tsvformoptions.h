#pragma once

#include "optionsrules.h"
#include "ui/dialogframe.h"

#include <QList>
#include <QPair>

#include <array>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The options dialog: the board's four UART rates, the bus-servo mode and factory reset
// (UART boards), USB-to-UART pass-through (newer firmware), the buzzer alarm, and three
// host options. Every click is handed on as it happens; closing hands on the host
// options and closes once they were accepted.
class TsvFormOptions final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormOptions)
    friend class DialogFrame;

public:
    static TsvFormOptions *OptionsFrame() { return current<TsvFormOptions>(); }

    void SetLanguage();
    // The language pass of a dialog that is open while the window changes language.
    void setLanguage(const QString &language)
    {
        m_language = language;
        SetLanguage();
    }
    // The close cross and "OK": ask for the host options to be saved (closeRequested).
    void btExitClick() override;
    void setbtnokClick();
    // Asks before the factory reset of every servo goes out (resetallservoClicked).
    void resetallservoClick();
    // The answers to closeRequested.
    void acceptClose();
    void refuse(OptionsRules::Box box);

    // A baud reply: the group ticks its button whose rate occurs in the reply's rate.
    void markBaud(int uart, const QString &rateText);
    // A snapshot: each group ticks the rate that equals its value, a group without such
    // a button keeps its tick; the buzzer box follows FMQ.
    void showBoardValues(const QList<QPair<QString, QString>> &values);

    OptionsRules::HostOptions hostOptions() const;
    QRadioButton *rateButton(int uart, const QString &rate) const;
    // The ticked rate of a group, empty when none is.
    QString tickedRate(int uart) const;
    QRadioButton *modeButton(int degrees) const;
    QPushButton *usbButton(int uart) const { return m_usb.at(std::size_t(uart - 1)); }
    QSpinBox *delayBox() const { return Numdelaytime; }
    QLineEdit *angleBox() const { return Servoangle; }
    QCheckBox *agfBox() const { return CheckBoxagf; }
    QCheckBox *showAngleBox() const { return CheckBox1JD; }
    QCheckBox *buzzerBox() const { return CheckBoxFMQ; }
    QFrame *busServoSection() const { return RecUartServo; }
    QPushButton *resetButton() const { return resetallservo; }
    QPushButton *readButton() const { return btnreadallset; }
    QPushButton *okButton() const { return setbtnok; }

signals:
    void baudClicked(int uart, const QString &rate);
    void servoModeClicked(int degrees);
    void resetallservoClicked();
    void usbToUartClicked(int uart);
    void buzzerClicked(bool ticked);
    void readSettingsClicked();
    void closeRequested(const OptionsRules::HostOptions &options);

private:
    TsvFormOptions(MessageLayer *layer, const QString &language, const OptionsRules::OptionsView &view);

    QWidget *buildRateGroup(int uart, QWidget *parent);
    void tickRate(int uart, const QString &rate);
    void dialogsResized() override;

    QString m_language;
    QWidget *m_content = nullptr;
    QSpinBox *Numdelaytime = nullptr;
    QCheckBox *CheckBoxagf = nullptr;
    QCheckBox *CheckBox1JD = nullptr;
    QLineEdit *Servoangle = nullptr;
    QCheckBox *CheckBoxFMQ = nullptr;
    QFrame *RecUartServo = nullptr;
    QButtonGroup *m_modes = nullptr;
    QPushButton *resetallservo = nullptr;
    QPushButton *btnreadallset = nullptr;
    QPushButton *setbtnok = nullptr;
    std::array<QButtonGroup *, 4> m_rates{};
    std::array<QPushButton *, 4> m_usb{};
};
