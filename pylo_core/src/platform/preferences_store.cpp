#include "platform/preferences_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include "platform/log_channels.h"

namespace pylo::core {

namespace {

using Json = nlohmann::ordered_json;

enum class Parse { Ok, Corrupt };

// The file is one JSON object; each member is a bool, an integer, a floating-point number, a
// string or an array of strings. Members of any other shape are dropped, not the whole file.
Parse parseJson(const QByteArray &bytes, QSettings::SettingsMap &map) {
    if (bytes.trimmed().isEmpty())
        return Parse::Ok;
    const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Parse::Corrupt;
    for (const auto &[name, value] : doc.items()) {
        const QString key = QString::fromStdString(name);
        if (value.is_boolean()) {
            map.insert(key, QVariant(value.get<bool>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            map.insert(key, QVariant(qint64(value.get<std::int64_t>())));
        } else if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
                map.insert(key, QVariant(qint64(u)));
            else
                qCWarning(lcPreferences) << "Preference" << key << "is out of the integer range; dropped";
        } else if (value.is_number_float()) {
            map.insert(key, QVariant(value.get<double>()));
        } else if (value.is_string()) {
            map.insert(key, QVariant(QString::fromStdString(value.get<std::string>())));
        } else if (value.is_array() &&
                   std::all_of(value.begin(), value.end(), [](const Json &item) { return item.is_string(); })) {
            QStringList list;
            for (const auto &item : value)
                list.append(QString::fromStdString(item.get<std::string>()));
            map.insert(key, QVariant(list));
        } else {
            qCWarning(lcPreferences) << "Preference" << key << "has an unsupported type; dropped";
        }
    }
    return Parse::Ok;
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map) { return parseJson(device.readAll(), map) == Parse::Ok; }

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map) {
    Json doc = Json::object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const std::string key = it.key().toStdString();
        const QVariant &value = it.value();
        switch (value.typeId()) {
        case QMetaType::Bool:
            doc[key] = value.toBool();
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            doc[key] = std::int64_t(value.toLongLong());
            break;
        case QMetaType::Double:
            doc[key] = value.toDouble();
            break;
        case QMetaType::QString:
            doc[key] = value.toString().toStdString();
            break;
        case QMetaType::QStringList: {
            Json list = Json::array();
            for (const QString &item : value.toStringList())
                list.push_back(item.toStdString());
            doc[key] = std::move(list);
            break;
        }
        default:
            qCWarning(lcPreferences) << "Preference" << it.key() << "has an unsupported type" << value.typeName()
                                     << "; not saved";
            break;
        }
    }
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

// A file that is not a JSON object is moved aside (for whoever wants to look at it) and the
// store starts empty, rather than refusing to start or overwriting it with the next write.
void setAsideIfCorrupt(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPreferences).noquote() << "Cannot read the preferences file" << path << ":" << file.errorString();
        return;
    }
    QSettings::SettingsMap ignored;
    const bool corrupt = parseJson(file.readAll(), ignored) == Parse::Corrupt;
    file.close();
    if (!corrupt)
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside)) {
        qCWarning(lcPreferences).noquote()
            << "The preferences file" << path << "is corrupt; starting with empty preferences, the old file is kept as"
            << aside;
    } else {
        qCWarning(lcPreferences).noquote()
            << "The preferences file" << path << "is corrupt and could not be moved aside; starting with empty preferences";
        QFile::remove(path);
    }
}

bool validKey(const QString &key) {
    if (!key.isEmpty())
        return true;
    qCWarning(lcPreferences) << "Empty preference key ignored";
    return false;
}

} // namespace

SettingsPreferencesStore::SettingsPreferencesStore() : SettingsPreferencesStore(defaultFilePath()) {}

SettingsPreferencesStore::SettingsPreferencesStore(const QString &filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()) {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    setAsideIfCorrupt(m_filePath);
    m_settings = std::make_unique<QSettings>(m_filePath, jsonFormat());
    m_settings->setFallbacksEnabled(false);
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcPreferences).noquote() << "Cannot read the preferences file" << m_filePath;
}

SettingsPreferencesStore::~SettingsPreferencesStore() = default;

QString SettingsPreferencesStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

std::optional<bool> SettingsPreferencesStore::getBool(const QString &key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> SettingsPreferencesStore::getInt(const QString &key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> SettingsPreferencesStore::getDouble(const QString &key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> SettingsPreferencesStore::getString(const QString &key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsPreferencesStore::getStringList(const QString &key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    return std::nullopt;
}

void SettingsPreferencesStore::setBool(const QString &key, bool value) { write(PreferencesBatch().setBool(key, value)); }

void SettingsPreferencesStore::setInt(const QString &key, qint64 value) { write(PreferencesBatch().setInt(key, value)); }

void SettingsPreferencesStore::setDouble(const QString &key, double value) {
    write(PreferencesBatch().setDouble(key, value));
}

void SettingsPreferencesStore::setString(const QString &key, const QString &value) {
    write(PreferencesBatch().setString(key, value));
}

void SettingsPreferencesStore::setStringList(const QString &key, const QStringList &value) {
    write(PreferencesBatch().setStringList(key, value));
}

void SettingsPreferencesStore::remove(const QString &key) { write(PreferencesBatch().remove(key)); }

void SettingsPreferencesStore::write(const PreferencesBatch &batch) {
    bool changed = false;
    for (const PreferencesBatch::Change &c : batch.changes()) {
        // QSettings::remove("") would clear every preference.
        if (!validKey(c.key))
            continue;
        if (!c.value.isValid()) {
            m_settings->remove(c.key);
        } else if (c.value.typeId() == QMetaType::Double && !std::isfinite(c.value.toDouble())) {
            // JSON has no NaN or infinity; storing one would read back as a missing value.
            qCWarning(lcPreferences) << "Non-finite value for preference" << c.key << "ignored";
            continue;
        } else {
            m_settings->setValue(c.key, c.value);
        }
        changed = true;
    }
    if (changed)
        sync();
}

bool SettingsPreferencesStore::contains(const QString &key) const { return !key.isEmpty() && m_settings->contains(key); }

QStringList SettingsPreferencesStore::keys() const { return m_settings->allKeys(); }

void SettingsPreferencesStore::sync() {
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcPreferences).noquote()
            << "Cannot save the preferences file" << m_filePath << "status" << int(m_settings->status());
}

} // namespace pylo::core
