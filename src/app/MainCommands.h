#pragma once
// The main window's sixteen buttons, their pop-up menus and items, with each one's caption,
// visibility rule and action, kept in one table. Every button click and menu choice is dispatched
// through execute(); features that come later say plainly that they are not available yet.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QMenu;
class QPushButton;
class TFormMain;

class TMainCommands {
public:
    enum class Kind { Button, Menu, Item, Separator };
    enum class Shown { Always, MultiCompany, ApiRight, CustomerSwitchEIras, CustomerSwitchArchive, Never };

    struct Command {
        // Captions joined by "|" (captions may hold "/"): "IR8A Report|E- IRAS (For Email / Web Report)|E - IR8S Report"
        QString path;
        QString caption;  // as shown, "&" marks the accelerator
        Kind kind = Kind::Item;
        Shown shown = Shown::Always;
        std::function<void()> run;  // empty for sub-menus and separators
    };

    TMainCommands(TFormMain& form, QGridLayout& buttons);
    ~TMainCommands();

    // Runs the command of the path: a button with a pop-up opens it (after its company check).
    // False for an unknown path.
    bool execute(const QString& path);
    // Applies the visibility rules to the items (the customer sub-menus only ever become visible).
    void applyVisibility(bool multiCompany, bool apiRight);
    void showCustomerMenus(bool eIras, bool archive);

    const std::vector<Command>& commands() const { return commands_; }
    QAction* action(const QString& path) const;
    QPushButton* button(const QString& path) const;
    QMenu* menu(const QString& path) const;
    // Visible and not hidden by a parent menu.
    bool isVisible(const QString& path) const;
    // The captions of a button's or sub-menu's visible entries, in order ("-" for a separator).
    QStringList visibleItems(const QString& path) const;

    // The text of a command whose feature comes later.
    static QString notAvailableText(const QString& caption);

private:
    void build(QGridLayout& buttons);
    void notAvailable(const QString& caption);
    // A command of the IR8A form dialog in that report mode; "not available" while its report is not built.
    void formDialog(int mode, const QString& caption);
    bool companyCheck(const QString& message);
    void popup(const QString& path);

    TFormMain& form_;
    std::vector<Command> commands_;
    struct Widgets;
    Widgets* w_;
};
