/*
 * Builds the twelve command boxes and the OK button of the key-map dialogs and runs the OK
 * exchange. A click emits okRequested with the texts; the receiver answers with acceptClose, which
 * closes the frame, or with refuse, which puts the focus on the box to correct.
 */
#include "keymapframe.h"

#include "ui/buttonstyle.h"
#include "ui/languagepass.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr QSize kOkSize{90, 30};
} // namespace

KeyMapFrame::KeyMapFrame(MessageLayer *layer, const Look &look, Parts parts, const QString &language,
                         const QStringList &commands)
    : DialogFrame(layer, parts.className, look), m_className(parts.className), m_language(language)
{
    setStyleSheet(QString::fromLatin1(parts.boxStyle) + QString::fromLatin1(kDialogButtonStyle));
    for (int i = 0; i < kKeys; ++i) {
        // value() gives an empty text past the list's end, so a short command list still yields
        // twelve boxes.
        auto *edit = new QLineEdit(commands.value(i), pDialogs);
        edit->setObjectName(parts.boxNames.value(i));
        m_boxes[std::size_t(i)] = edit;
    }
    m_ok = new QPushButton(QStringLiteral("确定"), pDialogs);
    m_ok->setObjectName(parts.okName);
    m_ok->resize(kOkSize);
    m_ok->setFocusPolicy(Qt::TabFocus);
    connect(m_ok, &QPushButton::clicked, this, &KeyMapFrame::okClick);
    setDefaultButton(m_ok);
}

void KeyMapFrame::SetLanguage()
{
    LanguagePass(m_className, m_language).applyToControls(this);
}

void KeyMapFrame::setLanguage(const QString &language)
{
    m_language = language;
    SetLanguage();
}

QStringList KeyMapFrame::texts() const
{
    QStringList t;
    for (const QLineEdit *edit : m_boxes)
        t << edit->text();
    return t;
}

void KeyMapFrame::okClick()
{
    // A click that arrives during the close must not store and send the map again.
    if (!isClosing())
        emit okRequested(texts());
}

void KeyMapFrame::placeOkButton(int margin)
{
    // Uses the panel's current size, so it has to run after the panel is sized. A 400 by 300 panel
    // with margin 10 puts the 90 by 30 button at 300, 260.
    m_ok->move(pDialogs->width() - margin - m_ok->width(), pDialogs->height() - margin - m_ok->height());
}

void KeyMapFrame::acceptClose()
{
    DialogFrame::btExitClick();
}

void KeyMapFrame::refuse(int box)
{
    if (box < 0 || box >= kKeys)
        return;
    QLineEdit *edit = m_boxes[std::size_t(box)];
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
