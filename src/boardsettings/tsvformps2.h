#pragma once

#include "ui/dialogframe.h"

#include <QStringList>

#include <array>

class QLineEdit;
class QPushButton;

// The PS2 key map: twelve command boxes laid over a picture of the game pad, each beside
// its key. "OK" hands the twelve texts on and closes once they were stored; the close
// cross closes without storing anything.
class TsvFormPs2 final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormPs2)
    friend class DialogFrame;

public:
    static constexpr QSize kPictureSize{460, 292};

    static TsvFormPs2 *Ps2Frame() { return current<TsvFormPs2>(); }

    void SetLanguage();
    // The language pass of a dialog that is open while the window changes language.
    void setLanguage(const QString &language)
    {
        m_language = language;
        SetLanguage();
    }
    void ps2btnokClick();
    // The answers to okRequested.
    void acceptClose();
    void refuse(int box);

    // Box i holds the command of key i + 1 (PS2_L_U first, PS2_R_2 last).
    QLineEdit *box(int i) const { return m_boxes.at(std::size_t(i)); }
    QStringList texts() const;
    QWidget *picture() const { return Image3; }
    QPushButton *okButton() const { return ps2btnok; }

signals:
    void okRequested(const QStringList &texts);

private:
    TsvFormPs2(MessageLayer *layer, const QString &language, const QStringList &commands);
    void dialogsResized() override;

    QString m_language;
    QWidget *Image3 = nullptr;
    QPushButton *ps2btnok = nullptr;
    std::array<QLineEdit *, 12> m_boxes{};
};
