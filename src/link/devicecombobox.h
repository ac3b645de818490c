#pragma once

#include <QComboBox>

// The device list: re-read from the system every time the user opens it.
class DeviceComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceComboBox)

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void aboutToShowPopup();
};
