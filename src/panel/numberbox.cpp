/*
 * Adapts QDoubleSpinBox to the rules of NumberValue: typed text is judged and read through parse,
 * and values are shown through format. The other overrides settle when typed text is taken in and
 * which mouse events the box keeps.
 */
#include "numberbox.h"

#include "panel/numbervalue.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QWheelEvent>

NumberBox::NumberBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    // Enough places to keep an angle such as 4.5 as it is; only the shown text rounds.
    setDecimals(6);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignCenter);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // A wheel turned while scrolling the panel must not change a value on its way.
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
}

QString NumberBox::textFromValue(double value) const
{
    return NumberValue::format(value);
}

double NumberBox::valueFromText(const QString &text) const
{
    return NumberValue::parse(text).value_or(value());
}

QValidator::State NumberBox::validate(QString &input, int &) const
{
    // The range is not checked here; a number outside it counts as acceptable text.
    if (NumberValue::parse(input))
        return QValidator::Acceptable;
    // Empty text, a lone sign or a lone point can still grow into a number, so typing may go on; a
    // letter is refused.
    static const QRegularExpression partial(QStringLiteral(R"(^[+-]?\d*([.,]\d*)?$)"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void NumberBox::fixup(QString &input) const
{
    input = textFromValue(value());
}

void NumberBox::stepBy(int steps)
{
    // With keyboard tracking off, value() may lag behind the typed text, so that is taken in
    // first.
    interpretText();
    setValue(NumberValue::roundHalfEven(value()) + steps);
    selectAll();
}

bool NumberBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    return QDoubleSpinBox::eventFilter(watched, event);
}

void NumberBox::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent, which can then scroll.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}
