#pragma once

#include "keymapframe.h"

// The PS2 key map: twelve command boxes laid over a picture of the game pad, each beside
// its key.
class TsvFormPs2 final : public KeyMapFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormPs2)
    friend class DialogFrame;

public:
    static constexpr QSize kPictureSize{460, 292};

    static TsvFormPs2 *Ps2Frame() { return current<TsvFormPs2>(); }

    void ps2btnokClick() { okClick(); }
    QWidget *picture() const { return Image3; }

private:
    TsvFormPs2(MessageLayer *layer, const QString &language, const QStringList &commands);
    void dialogsResized() override;

    QWidget *Image3 = nullptr;
};
