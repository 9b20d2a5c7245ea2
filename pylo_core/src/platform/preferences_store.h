#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

class QSettings;

namespace pylo::core {

// Typed key-value preferences. A getter answers none when the key is absent or holds a value of
// another type: an int is not a double, a bool is not a string.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<double> getDouble(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;

    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
    virtual void setDouble(const QString &key, double value) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;

    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;
};

// PreferencesStore in a JSON file read and written through QSettings. JSON keeps the types that
// QSettings' INI format would flatten to strings. Every write reaches the disk before the setter
// returns, as the process may exit right after it.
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

    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, qint64 value) override;
    void setDouble(const QString &key, double value) override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;

    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;

private:
    void store(const QString &key, const QVariant &value);
    void sync();

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace pylo::core
