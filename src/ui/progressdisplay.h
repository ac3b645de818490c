#pragma once

class QLabel;
class QProgressBar;

// The status bar's progress bar and its percent label, which the download, the erase
// and the batch download share.
class ProgressDisplay
{
public:
    ProgressDisplay(QProgressBar *bar, QLabel *percent);

    // 0..100; the label shows the bar's own value.
    void setPercent(int percent);
    void reset();

private:
    QProgressBar *m_bar;
    QLabel *m_percent;
};
