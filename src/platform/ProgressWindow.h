#pragma once
// The progress windows of long reads and writes (a bar, a trace count and a Stop button).
// The Qt window is installed by the main window at start-up; until then, and in tests, a
// window that shows nothing stands in. A test can install its own to press Stop.
#include <functional>
#include <memory>
#include <string>

namespace tq::platform {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows the window without blocking: caption, bar range 0..maximum, the count label.
    virtual void load(const std::string& caption, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void unload() = 0;
    virtual bool isLoaded() const = 0;
    // Called when the user presses Stop.
    std::function<void()> onStop;
};

// A window that only remembers its state (headless runs and tests).
class SilentProgressWindow : public ProgressWindow {
public:
    void load(const std::string& c, int maximum) override { caption = c; max = maximum; loaded = true; value = 0; ++loads; }
    void setValue(int v) override { value = v; }
    void unload() override { loaded = false; }
    bool isLoaded() const override { return loaded; }
    void pressStop() { if (onStop) onStop(); }
    std::string caption;
    int max = 0, value = 0, loads = 0;
    bool loaded = false;
};

ProgressWindow& progressWindow();
std::unique_ptr<ProgressWindow> setProgressWindow(std::unique_ptr<ProgressWindow> w);

} // namespace tq::platform
