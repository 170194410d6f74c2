#pragma once
// A Ui double for tests: records every message box, answers file dialogs from a queue and
// runs a script on each DoEvents (to press Stop in the middle of a loop, for example).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace tq::test {

struct ShownMessage {
    std::string text, title;
    platform::MsgIcon icon;
    platform::MsgButtons buttons;
};

class ScriptedUi : public platform::Ui {
public:
    std::vector<ShownMessage> messages;
    std::deque<platform::MsgAnswer> answers;                 // default Ok / Yes when empty
    std::deque<platform::FileDialogResult> dialogResults;    // default cancelled when empty
    std::vector<platform::FileDialogRequest> dialogRequests;
    std::deque<platform::ColorPickResult> colorResults;      // default Cancel when empty
    std::vector<platform::ColorPickRequest> colorRequests;
    std::deque<platform::FontDialogResult> fontResults;      // default Cancel when empty
    std::vector<platform::FontChoice> fontRequests;
    std::vector<std::string> openedUrls;                     // what openUrl was asked to open
    bool urlsOpen = true;                                    // false: no viewer takes them
    std::vector<std::string> startedPrograms;                // never started; startProgram fails
    std::function<void(int)> onDoEvents;                     // called with the yield count
    // Runs while a message box is "up", as the user could act through another window meanwhile;
    // the box's own nested message loop is played by the script (deferred deletions, say).
    std::function<void(const ShownMessage&)> onMessage;
    // Runs while a file dialog is "up", before it answers.
    std::function<void(const platform::FileDialogRequest&)> onFileDialog;
    int doEventsCount = 0;

    platform::MsgAnswer messageBox(const std::string& text, const std::string& title,
                                   platform::MsgIcon icon, platform::MsgButtons buttons) override {
        messages.push_back({text, title, icon, buttons});
        if (onMessage) {
            const ShownMessage shown = messages.back();
            onMessage(shown);
        }
        if (!answers.empty()) {
            auto a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == platform::MsgButtons::YesNo || buttons == platform::MsgButtons::YesNoCancel
                   ? platform::MsgAnswer::Yes
                   : platform::MsgAnswer::Ok;
    }

    platform::FileDialogResult fileDialog(const platform::FileDialogRequest& r) override {
        dialogRequests.push_back(r);
        if (onFileDialog) onFileDialog(r);
        if (dialogResults.empty()) return {};
        auto res = dialogResults.front();
        dialogResults.pop_front();
        return res;
    }

    platform::ColorPickResult colorPicker(const platform::ColorPickRequest& r) override {
        colorRequests.push_back(r);
        if (colorResults.empty()) return {false, r.remembered};
        auto res = colorResults.front();
        colorResults.pop_front();
        return res;
    }

    platform::FontDialogResult fontDialog(const platform::FontChoice& initial) override {
        fontRequests.push_back(initial);
        if (fontResults.empty()) return {false, initial};
        auto res = fontResults.front();
        fontResults.pop_front();
        return res;
    }

    bool openUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return urlsOpen;
    }

    bool startProgram(const std::string& path) override {
        startedPrograms.push_back(path);
        return false;
    }

    // Queues the next colour picker's answer: the swatch of `colour` clicked, then OK (or
    // Cancel when ok is false).
    void pickColor(const std::string& colour, bool ok = true) { colorResults.push_back({ok, colour}); }

    void doEvents() override {
        ++doEventsCount;
        if (onDoEvents) onDoEvents(doEventsCount);
    }

    // Queues a file chosen in the next file dialog.
    void chooseFile(const std::string& path, int filterIndex = 1) {
        platform::FileDialogResult r;
        r.cancelled = false;
        r.path = path;
        auto slash = path.find_last_of("/\\");
        r.fileTitle = slash == std::string::npos ? path : path.substr(slash + 1);
        r.filterIndex = filterIndex;
        dialogResults.push_back(r);
    }
};

// Installs a ScriptedUi for the lifetime of the object and restores the previous Ui after.
class UiScope {
public:
    UiScope() {
        auto u = std::make_unique<ScriptedUi>();
        ui = u.get();
        prev_ = platform::setUi(std::move(u));
    }
    ~UiScope() { platform::setUi(std::move(prev_)); }
    ScriptedUi* ui;

private:
    std::unique_ptr<platform::Ui> prev_;
};

} // namespace tq::test
