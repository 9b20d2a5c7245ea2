#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pylo::core {

// Changes to several preferences that a store writes together: one rewrite of its file for all
// of them. Built by chained calls; later changes of a key win.
class PreferencesBatch {
public:
    struct Change {
        QString key;
        QVariant value; // an invalid value removes the key
    };

    PreferencesBatch &setBool(const QString &key, bool value) { return add(key, QVariant(value)); }
    PreferencesBatch &setInt(const QString &key, qint64 value) { return add(key, QVariant(value)); }
    PreferencesBatch &setDouble(const QString &key, double value) { return add(key, QVariant(value)); }
    PreferencesBatch &setString(const QString &key, const QString &value) { return add(key, QVariant(value)); }
    PreferencesBatch &setStringList(const QString &key, const QStringList &value) { return add(key, QVariant(value)); }
    PreferencesBatch &remove(const QString &key) { return add(key, QVariant()); }

    const QList<Change> &changes() const { return m_changes; }
    bool isEmpty() const { return m_changes.isEmpty(); }

private:
    PreferencesBatch &add(const QString &key, QVariant value) {
        m_changes.append({key, std::move(value)});
        return *this;
    }
    QList<Change> m_changes;
};

// Typed key-value preferences. A getter answers none when the key is absent or holds a value of
// another type: an int is not a double, a bool is not a string.
//
// A change answers whether it reached the disk. One that did not (a file that cannot be written, a
// full disk) changes nothing, not even what the getters answer, so that what the program shows
// after it is what the next start will find.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<double> getDouble(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;

    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool setDouble(const QString &key, double value) = 0;
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool setStringList(const QString &key, const QStringList &value) = 0;

    virtual bool remove(const QString &key) = 0;
    // Every change of the batch, in its order, reaching the disk once for all of them. A change
    // the single setter would refuse (an empty key, a non-finite number) is refused alone, and
    // makes the answer false as a write that failed does.
    virtual bool write(const PreferencesBatch &batch) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;
};

// PreferencesStore in a JSON file, which keeps the types an INI file would flatten to strings.
// Every write reaches the disk before the setter returns, as the process may exit right after it:
// the whole file is written anew beside the old one and put in its place (so an end at any moment
// leaves one or the other, never half of one), and only then do the getters answer the new
// values. The store is the file's only writer while it lives.
class SettingsPreferencesStore final : public PreferencesStore {
public:
    // "preferences.json" in the application's configuration directory.
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString &filePath);
    ~SettingsPreferencesStore() override;

    SettingsPreferencesStore(const SettingsPreferencesStore &) = delete;
    SettingsPreferencesStore &operator=(const SettingsPreferencesStore &) = delete;

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<double> getDouble(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;

    bool setBool(const QString &key, bool value) override;
    bool setInt(const QString &key, qint64 value) override;
    bool setDouble(const QString &key, double value) override;
    bool setString(const QString &key, const QString &value) override;
    bool setStringList(const QString &key, const QStringList &value) override;

    bool remove(const QString &key) override;
    bool write(const PreferencesBatch &batch) override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;

private:
    bool save(const QMap<QString, QVariant> &values) const;

    QString m_filePath;
    QMap<QString, QVariant> m_values;
    // The file is there but could not be read: writing it anew would lose what it holds.
    bool m_unreadable = false;
};

} // namespace pylo::core
