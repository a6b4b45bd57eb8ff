// One scan of the AutoFill monitor with 50 windows open and a password file
// of 100,000 entries (AES), 1,000 of which carry AutoFill settings: the
// window list is refreshed and every window is tested against every setting.
// Target: under 20 ms, so that scanning once a second costs under 2% of a core.
#include <benchmark/benchmark.h>

#include "autofill/autofill_monitor.h"
#include "model/entry.h"
#include "password_file_generator.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"

namespace {

using namespace quillock;
using platform::SimDesktop;

constexpr int kEntries = 100'000;
constexpr int kWithSettings = 1'000;
constexpr int kWindows = 50;

// Answers nothing: the benchmark never starts a fill.
class QuietHost : public IAutoFillHost {
 public:
  bool ShowScriptMessage(const CWindowInfo&, std::u16string_view, int) override { return false; }
  std::optional<SecureString> SelectCharacters(const CWindowInfo&, std::u16string_view,
                                               int) override {
    return std::nullopt;
  }
  void SelectEntry(int32_t, std::u16string_view) override {}
  void ShowScriptError(std::u16string_view) override {}
  bool WaitForProcess(IExternalProcess&) override { return false; }
  bool Sleep(int) override { return false; }
  bool ConfirmStart(const CWindowInfo&, CEntry&, bool) override { return false; }
  std::optional<std::size_t> ChooseCandidate(const CWindowInfo&,
                                             std::span<const CAutoFillCandidate>) override {
    return std::nullopt;
  }
  void ShowEntry(CEntry&) override {}
  void AfterFill() override {}
  bool IsLocked() const override { return false; }
  bool IsAutoFillEnabled() const override { return true; }
};

// Settings like those the wizard writes (title, class, application), on
// every 100th entry; every tenth of them has a second setting, every fifth a
// control check.
CMainDoc& Document() {
  static CMainDoc* doc = [] {
    auto* d = new CMainDoc();
    bench::Generate(*d, kCipherAES, u"benchmark", kEntries, kEntries / 2);
    int n = 0;
    int withSettings = 0;
    for (CEntry* e = d->GetRoot()->GetFirstChild(); e && withSettings < kWithSettings;
         e = e->GetNextInTree()) {
      if (e->IsFolder() || n++ % 100 != 0) continue;
      ++withSettings;
      for (int s = 0; s < (withSettings % 10 == 0 ? 2 : 1); ++s) {
        auto setting = std::make_unique<CAutoFillData>(&d->GetKeyObject());
        setting->SetName(bench::Number(u"Settings ", s));
        setting->m_flags = AF_TITLE | AF_CLASS | AF_APPLICATION;
        setting->SetTitle(bench::Number(u"Login to site ", n - 1) + u"*");
        setting->SetClass((n - 1) % 3 == 0 ? u"#32770" : u"MozillaWindowClass");
        setting->SetApplication(u"app.exe");
        setting->m_action = kAFMessageThenScript;
        setting->SetScript(u"SendKeys \"{TAB}\"");
        if (withSettings % 5 == 0) {
          auto check = std::make_unique<CAFControl>(&d->GetKeyObject());
          check->m_controlId = 1001;
          check->SetClassName(u"Edit");
          check->SetText(u"*");
          setting->m_controls.push_back(std::move(check));
        }
        e->GetAutoFill().push_back(std::move(setting));
      }
    }
    return d;
  }();
  return *doc;
}

void BM_MonitorScan(benchmark::State& state) {
  CMainDoc& doc = Document();
  SimDesktop desktop;
  platform::SimKeyboard keyboard;
  for (int w = 0; w < kWindows; ++w) {
    // Titles near the patterns, so that the comparisons run a while; one
    // window matches an entry and is handled after the first scan.
    const std::u16string title =
        w == 7 ? u"Login to site 200 - Welcome" : bench::Number(u"Login to site x", w);
    auto window = desktop.AddWindow(title, w % 3 == 0 ? u"#32770" : u"MozillaWindowClass",
                                    u"/opt/app/app.exe");
    desktop.AddControl(window, u"Static", 0, u"User:");
    desktop.AddControl(window, u"Edit", 1001, u"someone");
    desktop.AddControl(window, u"Button", 1, u"OK");
  }
  QuietHost host;
  CAutoFillMonitor monitor(desktop, keyboard, host);
  monitor.SetDocument(&doc);
  int64_t clock = 0;
  for (auto _ : state) {
    clock += CAutoFillMonitor::kScanIntervalMs;
    benchmark::DoNotOptimize(monitor.Scan(clock));
  }
  state.counters["windows"] = static_cast<double>(monitor.Windows().size());
}
BENCHMARK(BM_MonitorScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
