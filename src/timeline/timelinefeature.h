#pragma once

#include "timeline/mirrorpairs.h"
#include "ui/feature.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class CommandListModel;
class EditorFeature;
class FeatureHost;
class ListGrid;
class MotionModel;
class QAction;
class QToolBar;
class QWidget;
class TimelineLegend;
class TimelineView;

// The timeline beside the command list: every channel's path over time, shaped by
// dragging markers, smoothing and mirroring, scrubbed from the ruler and exported as a
// picture. The list stays the one truth: every change the timeline makes is an
// ordinary edit of its rows, named in the undo history.
class TimelineFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineFeature)

public:
    static constexpr QLatin1StringView kShownKey{"TimelineShown"};

    TimelineFeature(FeatureHost &host, EditorFeature &editor, QObject *parent = nullptr);
    ~TimelineFeature() override;

    QWidget *pane() const { return m_pane; }
    TimelineView *view() const { return m_view; }
    TimelineLegend *legend() const { return m_legend; }
    MotionModel &model() const { return *m_model; }

    // Start-up: shown or hidden as last left.
    void loadAtStart();
    void SetLanguage(const LanguagePass &pass) override;
    // A smoothing preview still open is dropped, so only rows the user kept are saved.
    void beforeClose(const std::function<void()> &proceed) override;

    // The pairs "Mirror rows" uses: those kept in config.ini, else the pairs of the
    // panel's layout when it is the humanoid or the hexapod.
    MirrorPairs mirrorPairs() const;

    void setShown(bool shown);
    bool isShown() const;
    void fitClick();
    void smoothClick();
    void mirrorRowsClick();
    void pairsClick();
    void exportClick();
    // Writes what the timeline shows as a PNG or SVG picture (by the name's suffix),
    // replacing the file in one step; the reason when it could not.
    std::optional<QString> exportTo(const QString &path) const;
    bool sendsWhileScrubbing() const;

private:
    void buildPane();
    void connectList();
    void connectPlayback();
    void syncResolution();
    QList<int> selectedRows() const;
    // Selects the row in the list and shows it there, without sending anything.
    void showRowInList(int row);
    void scrubTo(double ms);
    void markerPressed(int row, int channel);
    void markerDragged(int row, int channel, std::optional<int> pulse, std::optional<qint64> time);
    void dragFinished(bool keep);
    void nudge(int pulseStep, int timeStep);
    // The line with the channel's group moved to pulse, held in the channel's limits
    // and written as the group was (a pulse or an offset from the reference).
    QString withPulse(const QString &line, int row, int channel, int pulse) const;
    // Changes a row without recording it: previews that are undone before the edit
    // is made for real.
    void previewLine(int row, const QString &line);
    void previewLines(const QStringList &lines);
    void commitMove(int row, int channel, const QString &before, const QString &after);
    void toast(const char *key, int seconds = 2);

    FeatureHost &m_host;
    EditorFeature &m_editor;
    CommandListModel *m_list = nullptr;
    ListGrid *m_grid = nullptr;
    MotionModel *m_model = nullptr;
    QWidget *m_pane = nullptr;
    QToolBar *m_bar = nullptr;
    TimelineLegend *m_legend = nullptr;
    TimelineView *m_view = nullptr;
    QAction *m_showAction = nullptr;
    QAction *m_fitAction = nullptr;
    QAction *m_smoothAction = nullptr;
    QAction *m_mirrorAction = nullptr;
    QAction *m_pairsAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_scrubSendAction = nullptr;

    // A marker being dragged: its row as it was before the drag.
    struct Drag
    {
        int row = -1;
        int channel = 0;
        QString before;
    };
    std::optional<Drag> m_drag;

    // The playhead follows the rows playback reports; between two reports it moves on
    // by the time since the last one, never past the row's wait.
    int m_playRow = -1;
    QElapsedTimer m_sincePlayed;
    QTimer m_playheadTimer;
};
