/*
 * Builds the application's settings from the environment, config.ini and the built-in defaults.
 * load() parses the ini file once into a Sources object, and each setting then asks that object
 * for its candidates in order of priority. URLs and pins are checked, so a bad candidate is logged
 * and the next one tried, while plain texts take the first candidate as it stands. An ini file
 * that cannot be read gives an empty map, which leaves the environment and the defaults in force.
 */
#include "platform/app_config.h"

#include <map>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include "platform/log_channels.h"
#include "utils/input_limits.h"

namespace pylo::core {

namespace {

struct Candidate {
    QString origin; // for warnings: where the value came from
    QString value;
};

// The text of config.ini: UTF-8 (with or without its byte-order mark) or UTF-16 with its mark,
// which is what some Windows editors save. Anything else is refused with one line naming the
// file: a silent fallback to the default servers would look like a network fault.
std::optional<QString> readConfigText(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCWarning(lcConfig).noquote() << "Cannot read" << path << ": not a regular file; using the other sources";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcConfig).noquote() << "Cannot read" << path << ":" << file.errorString() << "; using the other sources";
        return std::nullopt;
    }
    // Asking for one byte more than the limit tells a file of exactly the limit, which passes,
    // from a larger one, without reading the larger one whole.
    const QByteArray bytes = file.read(limits::kConfigFileBytes + 1);
    if (bytes.size() > limits::kConfigFileBytes) {
        qCWarning(lcConfig).noquote() << "Cannot read" << path << ": larger than" << limits::kConfigFileBytes
                                      << "bytes; using the other sources";
        return std::nullopt;
    }
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype mark = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        mark = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        mark = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        mark = 2;
    }
    // The whole text is in one buffer, so the decoder is stateless: a sequence cut off at the end
    // counts as an error instead of waiting for more input. The mark is sliced off first and does
    // not become part of the first line.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(mark));
    // A NUL is no character of an ini file: most likely UTF-16 saved without its mark.
    if (decoder.hasError() || text.contains(QChar(0))) {
        qCWarning(lcConfig).noquote() << "Cannot read" << path
                                      << ": neither UTF-8 nor UTF-16 with a byte-order mark; using the other sources";
        return std::nullopt;
    }
    return text;
}

// The [servers] group of config.ini, keys folded to lower case. Parsed by hand rather than with
// QSettings, which splits values at commas and caches files by path for the whole process.
std::map<QString, QString> readServersGroup(const QString &path) {
    std::map<QString, QString> values;
    // A missing file is an ordinary case and gives an empty map without a warning.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return values;
    const std::optional<QString> text = readConfigText(path);
    if (!text)
        return values;
    bool inServers = false;
    int lineNo = 0;
    for (const QString &raw : text->split(QLatin1Char('\n'))) {
        ++lineNo;
        // Trimming also takes off the carriage return that a CRLF line end leaves after the split.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Servers ]" opens the group too. Any other header closes it, and a later [servers]
            // header opens it again.
            inServers = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("servers"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Covers both a line without "=" (-1) and one with nothing before it (0). The check comes
        // before the group test, so such lines are reported in other groups as well.
        if (eq <= 0) {
            qCWarning(lcConfig).noquote() << path << "line" << lineNo << "is not a key=value pair; ignored";
            continue;
        }
        if (!inServers)
            continue;
        const QString key = line.left(eq).trimmed();
        // Only the first "=" separates, so a value may contain more of them: a=b=c gives the value
        // b=c.
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        // Spaces inside the quotes stay.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // An exactly lower-case key wins over other spellings of the same name.
        const QString folded = key.toLower();
        // With API_BASE_URL=a and api_base_url=b the result is b in either order. Among other
        // spellings the first line stays; among exact lower-case keys the last one wins.
        if (key == folded || !values.contains(folded))
            values[folded] = value;
    }
    return values;
}

class Sources {
public:
    Sources(const QProcessEnvironment &environment, const QString &configIniPath)
        : m_environment(environment), m_iniPath(configIniPath), m_ini(readServersGroup(configIniPath)) {}

    // The non-empty values for NAME, first source first.
    QList<Candidate> candidates(const QString &name) const {
        QList<Candidate> out;
        // API_BASE_URL is looked up as PYLO_API_BASE_URL in the environment and as api_base_url in
        // the ini map.
        const QString variable = QStringLiteral("PYLO_") + name;
        const QString fromEnvironment = m_environment.value(variable).trimmed();
        // A blank variable counts as not set, so it does not hide the value from config.ini.
        if (!fromEnvironment.isEmpty())
            out.append({QStringLiteral("environment variable ") + variable, fromEnvironment});
        const auto it = m_ini.find(name.toLower());
        if (it != m_ini.end() && !it->second.isEmpty())
            out.append({m_iniPath + QStringLiteral(" [servers] ") + name.toLower(), it->second});
        return out;
    }

private:
    QProcessEnvironment m_environment;
    QString m_iniPath;
    std::map<QString, QString> m_ini;
};

std::optional<QUrl> httpUrl(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

// Takes the first candidate that httpUrl() accepts and warns about each one passed over before it.
// The fallback is used without a check or a warning.
QUrl urlSetting(const Sources &sources, const QString &name, const QString &fallback) {
    for (const Candidate &c : sources.candidates(name)) {
        if (auto url = httpUrl(c.value))
            return *url;
        qCWarning(lcConfig).noquote() << c.origin << "is not an absolute http or https URL:" << c.value
                                      << "- using the next source";
    }
    return QUrl(fallback);
}

// Nothing is validated here. Since candidates() leaves out empty values, a source cannot set a
// text to empty; it only lets the next source or the fallback through.
QString textSetting(const Sources &sources, const QString &name, const QString &fallback) {
    const auto found = sources.candidates(name);
    return found.isEmpty() ? fallback : found.first().value;
}

// The first source with at least one valid pin; invalid entries are dropped one by one.
QStringList pinSetting(const Sources &sources) {
    // Pins of two sources are not merged: one valid pin in the environment is enough for those in
    // config.ini to be ignored.
    for (const Candidate &c : sources.candidates(QStringLiteral("API_CERT_PINS"))) {
        QStringList pins;
        for (const QString &entry : c.value.split(QLatin1Char(','))) {
            const QString pin = entry.trimmed();
            // An empty entry, as after a trailing comma, is skipped without a warning.
            if (pin.isEmpty())
                continue;
            if (!AppConfig::isValidPin(pin)) {
                qCWarning(lcConfig).noquote()
                    << c.origin << "entry" << pin << "is not a SHA-256 fingerprint of 64 lower-case hex digits; dropped";
                continue;
            }
            if (!pins.contains(pin))
                pins.append(pin);
        }
        if (!pins.isEmpty())
            return pins;
        qCWarning(lcConfig).noquote() << c.origin << "holds no valid pin - using the next source";
    }
    // There is no built-in pin to fall back on. With an empty list TransportSecurity::approve()
    // refuses the API host whatever its certificate.
    return {};
}

} // namespace

bool AppConfig::isValidPin(const QString &pin) {
    // Built on the first call and shared by later ones. Upper-case digits do not match, so a pin
    // written with them is dropped rather than folded.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(pin).hasMatch();
}

AppConfig AppConfig::load(const QProcessEnvironment &environment, const QString &configIniPath) {
    const Sources sources(environment, configIniPath);
    AppConfig config;
    config.apiBaseUrl = urlSetting(sources, QStringLiteral("API_BASE_URL"), kDefaultApiBaseUrl);
    config.siteBaseUrl = urlSetting(sources, QStringLiteral("SITE_BASE_URL"), kDefaultSiteBaseUrl);
    config.themesBaseUrl = urlSetting(sources, QStringLiteral("THEMES_BASE_URL"), kDefaultThemesBaseUrl);
    config.assetBaseUrl = urlSetting(sources, QStringLiteral("ASSET_BASE_URL"), kDefaultAssetBaseUrl);
    config.webBaseUrl = urlSetting(sources, QStringLiteral("WEB_BASE_URL"), kDefaultWebBaseUrl);
    config.productDomain = textSetting(sources, QStringLiteral("PRODUCT_DOMAIN"), kDefaultProductDomain);
    config.apiCertPins = pinSetting(sources);
    config.updatePublisher = textSetting(sources, QStringLiteral("UPDATE_PUBLISHER"), kDefaultUpdatePublisher);
    config.extraCaFile = textSetting(sources, QStringLiteral("EXTRA_CA_FILE"), QString());
    // Needs extraCaFile to be set already; the path is empty when no source names a file.
    config.extraCaCertificates = ExtraCertificates::fromFile(config.extraCaFile);

    qCDebug(lcConfig).noquote() << "API" << config.apiBaseUrl.toString() << "site" << config.siteBaseUrl.toString()
                                << "themes" << config.themesBaseUrl.toString() << "assets" << config.assetBaseUrl.toString()
                                << "web" << config.webBaseUrl.toString() << "pins" << config.apiCertPins.size()
                                << "extra CA file"
                                << (config.extraCaFile.isEmpty() ? QStringLiteral("none") : config.extraCaFile);
    return config;
}

AppConfig AppConfig::fromEnvironment() { return load(QProcessEnvironment::systemEnvironment(), defaultConfigIniPath()); }

// The file need not exist, since readServersGroup() takes a missing one as holding no settings.
QString AppConfig::defaultConfigIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/config.ini");
}

} // namespace pylo::core
