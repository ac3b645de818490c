/*
 * Sets the bar, then builds the label from the value the bar kept, since QProgressBar ignores
 * out-of-range values.
 */
#include "progressdisplay.h"

#include <QLabel>
#include <QProgressBar>

ProgressDisplay::ProgressDisplay(QProgressBar *bar, QLabel *percent)
    : m_bar(bar)
    , m_percent(percent)
{
}

void ProgressDisplay::setPercent(int percent)
{
    m_bar->setValue(percent);
    m_percent->setText(QString::number(m_bar->value()) + u'%');
}

void ProgressDisplay::reset()
{
    m_bar->setValue(0);
}
