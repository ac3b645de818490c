// The command list's undo history on a 100,000-row list: 100 steps of each kind of
// edit, the time they take and the memory the history holds after them (its own
// count, and what the heap grew by).
#include "editor/commandlistmodel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kSteps = 100;

// Bytes the heap has handed out, mapped blocks included.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

QString servoLine(int row, int variant)
{
    QString line;
    for (int channel = 1; channel <= 6; ++channel)
        line += QStringLiteral("#%1P%2").arg(channel).arg(1000 + (row * 7 + channel * 13 + variant) % 1000);
    return line + QStringLiteral("T1000");
}

QStringList longList(int variant)
{
    QStringList lines;
    lines.reserve(kRows);
    for (int row = 0; row < kRows; ++row)
        lines << servoLine(row, variant);
    return lines;
}

std::unique_ptr<CommandListModel> longModel()
{
    auto m = std::make_unique<CommandListModel>();
    m->setLines(longList(0));
    m->history().setEnabled(true);
    return m;
}

void report(benchmark::State &state, const CommandListModel &m, double heapBefore)
{
    state.counters["steps"] = m.history().steps();
    state.counters["history_MB"] = double(m.history().bytes()) / (1 << 20);
    state.counters["heap_growth_MB"] = (heapBytes() - heapBefore) / (1 << 20);
}

// What the buttons do, spread over the list: Add, Insert, Change, Replace, Delete and
// the sound and delay lines.
void rowEdits(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto m = longModel();
        const double before = heapBytes();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            const int row = (i * 997) % m->count();
            switch (i % 6) {
            case 0:
                m->appendLine(servoLine(i, 1), CommandListModel::Edit::Add);
                break;
            case 1:
                m->InsertLine(row, servoLine(i, 2));
                break;
            case 2:
                m->setLine(row, servoLine(i, 3), CommandListModel::Edit::Change);
                break;
            case 3:
                m->deleteRow(row);
                break;
            case 4:
                m->InsertLine(row, QStringLiteral("#MP3=0001"), CommandListModel::Edit::SoundLine);
                break;
            default:
                m->InsertLine(row, QStringLiteral("#Delay=%1").arg(i), CommandListModel::Edit::DelayLine);
                break;
            }
        }
        state.PauseTiming();
        report(state, *m, before);
        m.reset();
        state.ResumeTiming();
    }
}

// The text editor taken over 100 times, ten rows changed each time: whole lists that
// differ a little.
void textEditorApplies(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto m = longModel();
        const double before = heapBytes();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            QStringList lines = m->lines();
            for (int k = 0; k < 10; ++k)
                lines[(i * 1009 + k * 7919) % kRows] = servoLine(i, k + 1);
            m->setLines(std::move(lines), CommandListModel::Edit::TextEditor);
        }
        state.PauseTiming();
        report(state, *m, before);
        m.reset();
        state.ResumeTiming();
    }
}

// The worst case: 100 files opened one after the other, every row different each
// time. The byte budget decides how many of them stay undoable.
void wholeListOpens(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto m = longModel();
        const double before = heapBytes();
        state.ResumeTiming();
        for (int i = 1; i <= kSteps; ++i) {
            state.PauseTiming();
            QStringList lines = longList(i);
            state.ResumeTiming();
            m->setLines(std::move(lines), CommandListModel::Edit::Open);
        }
        state.PauseTiming();
        report(state, *m, before);
        m.reset();
        state.ResumeTiming();
    }
}

// Undoing and redoing all 100 row edits.
void undoRedoAll(benchmark::State &state)
{
    auto m = longModel();
    for (int i = 0; i < kSteps; ++i)
        m->setLine((i * 997) % kRows, servoLine(i, 5), CommandListModel::Edit::Change);
    for (auto _ : state) {
        while (m->history().canUndo())
            m->history().undo();
        while (m->history().canRedo())
            m->history().redo();
    }
    state.counters["steps"] = m->history().steps();
}

} // namespace

BENCHMARK(rowEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(textEditorApplies)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(wholeListOpens)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(undoRedoAll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
