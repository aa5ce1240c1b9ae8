#pragma once
// The program's rules for every window are event filters on the application, each installed once.
#include <QCoreApplication>
#include <QString>

namespace ui {

// Installs a `Rule` (an event filter made with the application as its parent) on the application,
// unless one named `name` is there already.
template <class Rule> void installApplicationRule(const QString& name)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* rule = new Rule(app);
    rule->setObjectName(name);
    app->installEventFilter(rule);
}

} // namespace ui
