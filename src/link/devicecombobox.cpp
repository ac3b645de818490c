/*
 * Signals before the popup opens, so directly connected slots can refill it.
 */
#include "devicecombobox.h"

void DeviceComboBox::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
}
