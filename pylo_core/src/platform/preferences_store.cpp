/*
 * Keeps typed preferences in a map in memory and mirrors that map to a JSON file. The constructor
 * first moves a corrupt file out of the way, then loads what is left into m_values, and the
 * getters answer from there without touching the disk. Each setter wraps its change in a batch for
 * write(), which edits a copy of the map, has save() put the copy on disk and adopts it only after
 * that. A file that exists but cannot be opened at the start sets m_unreadable, and from then on
 * save() refuses.
 */
#include "platform/preferences_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include "platform/log_channels.h"

namespace pylo::core {

namespace {

using Json = nlohmann::ordered_json;
using Values = QMap<QString, QVariant>;

enum class Parse { Ok, Corrupt };

// The file is one JSON object; each member is a bool, an integer, a floating-point number, a
// string or an array of strings. Members of any other shape are dropped, not the whole file.
Parse parseJson(const QByteArray &bytes, Values &map) {
    // An empty or blank file counts as a store without preferences, not as a corrupt one.
    if (bytes.trimmed().isEmpty())
        return Parse::Ok;
    // The last argument turns exceptions off: a syntax error gives a discarded value, which the
    // next test catches.
    const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Parse::Corrupt;
    // Nothing has been inserted up to here, so a Corrupt answer leaves the map as it came in.
    for (const auto &[name, value] : doc.items()) {
        const QString key = QString::fromStdString(name);
        if (value.is_boolean()) {
            map.insert(key, QVariant(value.get<bool>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            map.insert(key, QVariant(qint64(value.get<std::int64_t>())));
        } else if (value.is_number_unsigned()) {
            // The parser holds a number without a minus sign as unsigned, so 42 comes here and -42
            // takes the branch above. 9223372036854775807 still fits a qint64; 9223372036854775808
            // does not and is dropped rather than wrapped to a negative value.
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
            // An empty array passes the test too and becomes an empty list, while a single item
            // that is not a string drops the whole member.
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

// QMap iterates in key order and ordered_json keeps the order of insertion, so equal maps give
// identical bytes whatever the order of the changes.
QByteArray toJson(const Values &map) {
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
            // The library writes a whole double with its decimal point, 3.0 and not 3, so it is
            // read back as a double and getDouble() still finds it.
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
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw out of save().
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A file that is not a JSON object is moved aside (for whoever wants to look at it) and the
// store starts empty, rather than refusing to start or overwriting it with the next write.
void setAsideIfCorrupt(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return;
    // Failing to open says nothing about the content, so the file stays where it is. The
    // constructor then tries it itself and sets m_unreadable if that fails as well.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPreferences).noquote() << "Cannot read the preferences file" << path << ":" << file.errorString();
        return;
    }
    Values ignored;
    const bool corrupt = parseJson(file.readAll(), ignored) == Parse::Corrupt;
    // Closed before the rename below, because Windows does not rename a file that is still open.
    file.close();
    if (!corrupt)
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // A name already taken gets a counter from 2 upwards: ".corrupt-20250102-030405678", then
    // ".corrupt-20250102-030405678-2", so an earlier copy is not replaced.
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

// The path is made absolute once, so a later change of the working directory cannot send saves
// elsewhere. The directory is created here because QSaveFile does not create one.
SettingsPreferencesStore::SettingsPreferencesStore(const QString &filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()) {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    setAsideIfCorrupt(m_filePath);
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        qCWarning(lcPreferences).noquote()
            << "Cannot read the preferences file" << m_filePath << ":" << file.errorString() << "; it is not written over";
        return;
    }
    // The result needs no check: a Corrupt answer leaves m_values empty, which is the intended
    // start in that case.
    parseJson(file.readAll(), m_values);
}

SettingsPreferencesStore::~SettingsPreferencesStore() = default;

QString SettingsPreferencesStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

// For an absent key, value() returns an invalid QVariant whose type matches none of those tested.
// One comparison of types therefore covers both a missing key and a value of another type, here
// and in the other getters.
std::optional<bool> SettingsPreferencesStore::getBool(const QString &key) const {
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> SettingsPreferencesStore::getInt(const QString &key) const {
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> SettingsPreferencesStore::getDouble(const QString &key) const {
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> SettingsPreferencesStore::getString(const QString &key) const {
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsPreferencesStore::getStringList(const QString &key) const {
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    return std::nullopt;
}

bool SettingsPreferencesStore::setBool(const QString &key, bool value) {
    return write(PreferencesBatch().setBool(key, value));
}

bool SettingsPreferencesStore::setInt(const QString &key, qint64 value) {
    return write(PreferencesBatch().setInt(key, value));
}

bool SettingsPreferencesStore::setDouble(const QString &key, double value) {
    return write(PreferencesBatch().setDouble(key, value));
}

bool SettingsPreferencesStore::setString(const QString &key, const QString &value) {
    return write(PreferencesBatch().setString(key, value));
}

bool SettingsPreferencesStore::setStringList(const QString &key, const QStringList &value) {
    return write(PreferencesBatch().setStringList(key, value));
}

bool SettingsPreferencesStore::remove(const QString &key) { return write(PreferencesBatch().remove(key)); }

// Applies the changes in order to a copy of the map, so a failed save needs no undoing. QMap
// shares its data until the first edit, so a batch without an effective change copies nothing.
bool SettingsPreferencesStore::write(const PreferencesBatch &batch) {
    Values next = m_values;
    bool refused = false;
    bool changed = false;
    for (const PreferencesBatch::Change &c : batch.changes()) {
        if (!validKey(c.key)) {
            refused = true;
            continue;
        }
        if (!c.value.isValid()) {
            // The removal has to stand on the left of the ||: the other way round, an earlier
            // change would short-circuit it and the key would stay. Removing an absent key does
            // not count as a change, so a batch of such removals answers true without a rewrite.
            changed = next.remove(c.key) > 0 || changed;
            continue;
        }
        if (c.value.typeId() == QMetaType::Double && !std::isfinite(c.value.toDouble())) {
            // JSON has no NaN or infinity; storing one would read back as a missing value.
            qCWarning(lcPreferences) << "Non-finite value for preference" << c.key << "ignored";
            refused = true;
            continue;
        }
        // The old value is not compared, so setting a key to the value it already has still
        // rewrites the file.
        next.insert(c.key, c.value);
        changed = true;
    }
    if (changed) {
        if (!save(next))
            return false;
        m_values = std::move(next);
    }
    // False does not always mean that nothing was stored: a batch with an empty key and a valid
    // "theme" saves "theme" and still answers false. Only a failed save leaves the whole batch
    // out.
    return !refused;
}

bool SettingsPreferencesStore::contains(const QString &key) const { return !key.isEmpty() && m_values.contains(key); }

QStringList SettingsPreferencesStore::keys() const { return m_values.keys(); }

bool SettingsPreferencesStore::save(const Values &values) const {
    if (m_unreadable) {
        qCWarning(lcPreferences).noquote()
            << "Cannot save the preferences file" << m_filePath << ": it could not be read at start";
        return false;
    }
    // The new file takes the old one's place by a rename, which its own permissions do not stop: a
    // file made read-only is left as it is, as an editor would leave it.
    if (const QFileInfo existing(m_filePath); existing.exists() && !existing.isWritable()) {
        qCWarning(lcPreferences).noquote() << "Cannot save the preferences file" << m_filePath << ": it is read-only";
        return false;
    }
    // QSaveFile writes to a temporary file and renames it in commit(). If an earlier step of the
    // chain below fails, commit() is not reached and the destructor discards the temporary file,
    // leaving the old one as it was.
    QSaveFile file(m_filePath);
    const QByteArray bytes = toJson(values);
    // Flushed before the commit: a write the disk refuses while the commit flushes its buffer is
    // not seen by the commit, which would put the shorter file in the old one's place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    qCWarning(lcPreferences).noquote() << "Cannot save the preferences file" << m_filePath << ":" << file.errorString();
    return false;
}

} // namespace pylo::core
