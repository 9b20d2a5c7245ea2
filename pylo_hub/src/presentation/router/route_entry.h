#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include "presentation/router/page_recipe.h"

namespace pylo::hub {

struct RouteDefinition;

// One page on a stack of the router: what it shows and the arguments it was opened with. A
// pushed entry tells whoever opened it when it leaves the stack, with the result it was popped
// with (nothing when it was removed another way).
class RouteEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Entries are made by the router")
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString pattern READ pattern CONSTANT)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString pageUrl READ pageUrl CONSTANT)
    // While set, the router does not take this entry off its stack on a pop: it tells the page
    // (popRefused) and the page decides what going back means (closing an inner view, say).
    // Replacing the stack (go, a redirect, signing out) still removes it.
    Q_PROPERTY(bool refusesPop READ refusesPop WRITE setRefusesPop NOTIFY refusesPopChanged)

public:
    enum class Kind {
        page,     // a page of the route table
        shell,    // the main-tab frame around the three tab branches
        notFound, // the location matched no route
        error,    // the navigation could not end (too many redirects)
    };
    Q_ENUM(Kind)

    RouteEntry(Kind kind, QString location, QString pattern, QString pageUrl, RouteArguments arguments,
               QObject *parent = nullptr);
    ~RouteEntry() override;

    QString location() const { return m_location; }
    QString pattern() const { return m_pattern; }
    Kind kind() const { return m_kind; }
    QString pageUrl() const { return m_pageUrl; }
    const RouteArguments &arguments() const { return m_arguments; }

    // The C++ side of `completed`: also told when the entry ends with the router.
    void onCompleted(std::function<void(const QVariant &)> callback);
    // Ends the entry's life on its stack with `result`; only the first call counts.
    void complete(const QVariant &result);
    bool isCompleted() const { return m_completed; }

    bool refusesPop() const { return m_refusesPop; }
    void setRefusesPop(bool refuses);

signals:
    void completed(const QVariant &result);
    void refusesPopChanged();
    // A pop reached this entry while it refuses pops; it stays on its stack.
    void popRefused();

private:
    Kind m_kind;
    QString m_location;
    QString m_pattern;
    QString m_pageUrl;
    RouteArguments m_arguments;
    bool m_completed = false;
    bool m_refusesPop = false;
    std::vector<std::function<void(const QVariant &)>> m_waiters;
};

// One navigation stack, bottom first, as a list the views mirror: rows are only ever added or
// removed at the top, or the whole stack is replaced from some depth on, so a view keeps the
// pages that stay.
class RouteStackModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Stacks belong to the router")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(pylo::hub::RouteEntry *top READ top NOTIFY countChanged)

public:
    enum Role { EntryRole = Qt::UserRole + 1, LocationRole };

    explicit RouteStackModel(QObject *parent = nullptr);
    ~RouteStackModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_entries.size()); }
    RouteEntry *top() const { return m_entries.empty() ? nullptr : m_entries.back(); }
    Q_INVOKABLE pylo::hub::RouteEntry *at(int index) const;
    const std::vector<RouteEntry *> &entries() const { return m_entries; }

    // Takes the entry (it becomes the model's child).
    void push(RouteEntry *entry);
    // Removes the top entry and hands it to the caller, who completes and deletes it.
    RouteEntry *takeTop();
    // Removes every entry above `depth` (the first `depth` stay) and hands them over, top first.
    std::vector<RouteEntry *> truncate(int depth);

signals:
    void countChanged();

private:
    std::vector<RouteEntry *> m_entries;
};

} // namespace pylo::hub
