#pragma once

#include "ui/dialogframe.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The fall sensor: the live pitch, roll and yaw while "Get sensor data" is ticked, the
// stored posture, the tolerance and the command that go with it. "Set up" hands the live
// values on; closing asks the board to stop the readings.
class TsvFormMPU6050 final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormMPU6050)
    friend class DialogFrame;

public:
    struct Stored
    {
        QString pitch, roll, tolerance; // 3DOF_Pitch, 3DOF_Roll, 3DOF_wu
    };

    static TsvFormMPU6050 *MPU6050Frame() { return current<TsvFormMPU6050>(); }

    void SetLanguage();
    // The language pass of a dialog that is open while the window changes language.
    void setLanguage(const QString &language)
    {
        m_language = language;
        SetLanguage();
    }
    void CheckBoxshowmpuChange(bool ticked);
    void Button7Click();
    void Button5Click();
    // Stops the readings (a second time through the check box when it was ticked), then closes.
    void btExitClick() override;

    // One reading: pitch and roll as the nearest whole numbers the live boxes hold (text
    // that is no number leaves its box), yaw as it came.
    void showReading(const QString &pitch, const QString &roll, const QString &yaw);
    // The answer to setUpRequested once stored: the live values become the stored row.
    void acceptSetUp();
    // The command box cannot be sent.
    void refuseCommand();

    QSpinBox *pitchBox() const { return LabelPitch; }
    QSpinBox *rollBox() const { return LabelRoll; }
    QLabel *yawLabel() const { return LabelYaw; }
    QSpinBox *toleranceBox() const { return Labelwu; }
    Stored stored() const;
    QLineEdit *commandBox() const { return Edit1ag; }
    QCheckBox *readingsBox() const { return CheckBoxshowmpu; }
    QPushButton *setUpButton() const { return Button7; }
    QPushButton *okButton() const { return Button5; }

signals:
    void readingsSwitched(bool on);
    void stopOnClose();
    void setUpRequested(int pitch, int roll, int tolerance, const QString &command);

private:
    TsvFormMPU6050(MessageLayer *layer, const QString &language, const Stored &stored);
    void dialogsResized() override;

    QString m_language;
    QWidget *m_content = nullptr;
    QSpinBox *LabelPitch = nullptr;
    QSpinBox *LabelRoll = nullptr;
    QLabel *LabelYaw = nullptr;
    QSpinBox *Labelwu = nullptr;
    QLabel *Labelp = nullptr;
    QLabel *Labelr = nullptr;
    QLabel *Labelw = nullptr;
    QLineEdit *Edit1ag = nullptr;
    QCheckBox *CheckBoxshowmpu = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button5 = nullptr;
};
