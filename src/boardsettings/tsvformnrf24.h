#pragma once

#include "keymapframe.h"

// The NRF24 remote key map: twelve command boxes in four rows of three, without
// captions.
class TsvFormNrf24 final : public KeyMapFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormNrf24)
    friend class DialogFrame;

public:
    static TsvFormNrf24 *Nrf24Frame() { return current<TsvFormNrf24>(); }

    void Button8Click() { okClick(); }

private:
    TsvFormNrf24(MessageLayer *layer, const QString &language, const QStringList &commands);
    void dialogsResized() override;
};
