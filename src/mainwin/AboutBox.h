#pragma once
// Help > About: the About box frmAbout1 with the program's descriptive texts, the web and
// support links, the system-information button and OK. Help > Tolmarquesta Help opens the help
// file kHelpFile of the program folder in the desktop's viewer, or in the program's own help
// window when no viewer takes it, and says so when the file is missing.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace tq {

inline constexpr const char* kHelpFile = "tolm.html";

class frmAbout1 : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout1(QWidget* owner);

    static const char* const kWebAddress;
    static const char* const kSupportAddress;

    // Event handlers.
    void cmdSysInfo_Click();
    void lblWeb_Click();
    void Label3_Click();
    // Starts the system-information tool, or says that there is none.
    void StartSysInfo();

    QLabel* Picture1 = nullptr;   // the descriptive texts
    QLabel* Label1 = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void linkColor(QLabel* link, bool hover);
};

// Shows the About box modally over the owner.
void ShowAbout(QWidget* owner);

// Help > Tolmarquesta Help (F1).
void ShowHelp(QWidget* owner);
// The program's own help window while it is open (nullptr otherwise), and the page it shows.
QDialog* helpWindow();
QTextBrowser* helpPage();

} // namespace tq
