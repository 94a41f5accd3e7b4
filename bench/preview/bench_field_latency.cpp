// How long a typed change takes to show in the window's preview: from the
// keystroke in a field to the pane repainted with the new dome, debounce
// included. The real window on Qt's offscreen platform, driven with keys.
//
//   bench_field_latency                          both domes
//   bench_field_latency --benchmark_repetitions=5
//
// The time per iteration is the latency the user sees; the debounce
// (PreviewPane::kUpdateDelayMs) is most of it, the rest is sampling the
// dome and drawing it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"
#include "ui/preview/preview_view.h"
#include "ui/user_prompts.h"

using namespace cupolith;

namespace {

// No box may wait for a click during a measurement.
class SilentPrompts : public UserPrompts {
public:
    void Show(QWidget*, const PromptMessage&) override { ++shown; }
    std::optional<QString> ChooseFile(QWidget*, const FileChoice&) override { return std::nullopt; }
    UnsavedAnswer AskAboutUnsaved(QWidget*, const UnsavedQuestion&) override { return UnsavedAnswer::Discard; }
    int shown = 0;
};

void Type(CGeneratorDlg& dialog, int id, const QString& text) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("field%1").arg(id));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Waits for the pane to show a new shape, then has it repainted as the
// screen would; false after a second without one.
bool WaitForRedraw(PreviewPane* pane) {
    QEventLoop loop;
    bool shown = false;
    const auto connection = QObject::connect(pane, &PreviewPane::shapeShown, &loop, [&] {
        shown = true;
        loop.quit();
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    pane->View()->repaint();
    return shown;
}

// Argument: 0 the default dome, 1 a 200 x 100 grid.
void BM_TwistTypedToPreview(benchmark::State& state) {
    SilentPrompts prompts;
    CGeneratorDlg dialog(prompts);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return state.SkipWithError("the window was not shown");
    if (state.range(0) == 1) {
        for (const auto& [id, text] : {std::pair{1019, "8"}, {1021, "4"}, {1023, "20"}, {1025, "4"}})
            Type(dialog, id, text);
        QTest::qWait(200);
    }
    PreviewPane* pane = dialog.Preview();
    auto* twist = dialog.findChild<QLineEdit*>(QStringLiteral("field1006"));
    twist->setFocus();
    int step = 0;
    for (auto _ : state) {
        twist->selectAll();
        const char digit = static_cast<char>('1' + step++ % 9);
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(twist, digit);
        if (!WaitForRedraw(pane)) return state.SkipWithError("the preview did not follow");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (prompts.shown != 0) state.SkipWithError("a message box was raised");
    state.SetLabel(state.range(0) == 0 ? "default dome" : "200x100 grid");
}

BENCHMARK(BM_TwistTypedToPreview)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
