/*
 * Runs the editing of one news item against the shared admin state: picking a row, fetching its
 * HTML, checking and sending the form, and following the answer. Fields live in this model, while
 * the list and the save's progress come from the state, so save() hands over an event and
 * refresh() later reads the outcome. An unset m_editingId means the form creates an item; a set
 * one means it changes that item. Fetches run detached and are matched to the form by
 * m_generation, which moves on whenever the form is emptied or another item is opened.
 */
#include "presentation/admin/view/admin_news_editor_model.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QVariantMap>

#include "data/datasources/remote/admin_api_service.h"
#include "platform/log_channels.h"
#include "presentation/admin/view/admin_page_model.h"
#include "utils/detach.h"
#include "utils/json_read.h"

namespace pylo::hub {

using namespace admin;

namespace {
const QLoggingCategory &editorLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ADMIN_NEWS")); }
} // namespace

// The local copy of the shared pointer keeps the service alive across the await, even if this
// object is deleted meanwhile. An answer such as {"news": {"content": "<p>"}} is read from the
// inner object, and one without a "news" object from its top level.
QCoro::Task<QString> AdminNewsContentSource::content(QString id) {
    auto api = m_api;
    const core::Json answer = co_await api->getAdminNews(id);
    const core::Json *record = core::json::objectOrNull(answer, "news");
    co_return core::json::textOr(record ? *record : answer, "content", QString());
}

// The publication time wins over the creation time, and an item with neither gets an empty line.
// Both are seconds since the epoch, shown in the local zone: 0 reads "1970-01-01 00:00" where that
// zone is UTC.
QString AdminNewsEditorModel::dateLine(const NewsItem &item) {
    const std::optional<qint64> at = item.publishedAt ? item.publishedAt : item.createdAt;
    if (!at)
        return {};
    return QDateTime::fromSecsSinceEpoch(*at).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString AdminNewsEditorModel::badgeText(const QString &status) {
    if (status == QLatin1String("published"))
        return QStringLiteral("Опубликовано");
    if (status == QLatin1String("draft"))
        return QStringLiteral("Черновик");
    if (status == QLatin1String("archived"))
        return QStringLiteral("Архив");
    // A status not listed above is shown as it came.
    return status;
}

void AdminNewsEditorModel::setContentSource(AdminNewsContentSource *source) {
    if (source == m_source)
        return;
    m_source = source;
    emit changed();
}

AdminTabModel::View AdminNewsEditorModel::view() const {
    return loadedOr(View::List, state().news.has_value(), state().newsLoading, state().status);
}

QVariantList AdminNewsEditorModel::rows() const {
    QVariantList rows;
    for (const NewsItem &n : state().news.value_or(QList<NewsItem>{})) {
        const QString status = n.status.value_or(QString());
        // An item without a status gets an empty badge. While a new item is being written no row
        // is selected, as an unset m_editingId equals no id.
        rows.append(
            QVariantMap{{QStringLiteral("id"), n.id},
                        {QStringLiteral("title"), n.title},
                        {QStringLiteral("date"), dateLine(n)},
                        {QStringLiteral("badge"), n.status ? badgeText(status) : QString()},
                        {QStringLiteral("badgeColor"),
                         status == QLatin1String("published") ? QStringLiteral("#4CAF50") : QStringLiteral("#9E9E9E")},
                        {QStringLiteral("selected"), m_editingId == n.id}});
    }
    return rows;
}

QString AdminNewsEditorModel::heading() const {
    return m_creating ? QStringLiteral("Создание новости") : QStringLiteral("Редактирование новости");
}

void AdminNewsEditorModel::setTitle(const QString &v) {
    if (v != m_title) {
        m_title = v;
        emit changed();
    }
}
void AdminNewsEditorModel::setCoverUrl(const QString &v) {
    if (v != m_coverUrl) {
        m_coverUrl = v;
        emit changed();
    }
}
void AdminNewsEditorModel::setContent(const QString &v) {
    if (v != m_content) {
        m_content = v;
        emit changed();
    }
}

bool AdminNewsEditorModel::saveEnabled() const {
    if (m_saving || state().newsSaving)
        return false;
    // A new item has nothing to fetch, so only an existing one has to wait for its content.
    return !m_editingId || m_contentState == ContentState::Ready;
}

// Emits nothing and leaves the editing id and m_creating to the caller.
void AdminNewsEditorModel::emptyFields() {
    m_title.clear();
    m_coverUrl.clear();
    m_content.clear();
    m_contentState = ContentState::Ready;
    ++m_generation; // a fetch still on its way is dropped
}

void AdminNewsEditorModel::addNew() {
    m_editingId.reset();
    emptyFields();
    m_creating = true;
    m_editorOpen = true;
    emit changed();
}

void AdminNewsEditorModel::open(const QString &id) {
    const QList<NewsItem> news = state().news.value_or(QList<NewsItem>{});
    const auto it = std::find_if(news.begin(), news.end(), [&](const NewsItem &n) { return n.id == id; });
    // An id that is not in the loaded list leaves the form as it was.
    if (it == news.end())
        return;
    m_editingId = id;
    m_title = it->title;
    m_coverUrl = it->coverUrl.value_or(QString());
    // Never the preview: it has no tags, and saving it would strip the article.
    m_content.clear();
    m_contentState = ContentState::Loading;
    m_creating = false;
    m_editorOpen = true;
    // Taken after the increment, so this fetch carries the newest number and all earlier ones
    // become stale.
    const quint64 generation = ++m_generation;
    emit changed();
    core::detach(fetch(this, m_source, id, generation), editorLog());
}

// Static, with guarded pointers and an id held by value, because the model or the source may be
// gone when the answer arrives. A missing source ends as Failed, just like an exception.
QCoro::Task<> AdminNewsEditorModel::fetch(QPointer<AdminNewsEditorModel> self, QPointer<AdminNewsContentSource> source,
                                          QString id, quint64 generation) {
    QString content;
    bool ok = false;
    try {
        if (source) {
            content = co_await source->content(id);
            ok = true;
        }
    } catch (...) {
        qCWarning(editorLog()).noquote() << "Error loading news detail:" << core::textFormOf(std::current_exception());
    }
    // The id alone is not enough: after opening A, B and A again, the first answer for A matches
    // the id but carries a generation two behind, so it is dropped.
    if (!self || self->m_generation != generation || self->m_editingId != id)
        co_return;
    self->m_content = ok ? content : QString();
    self->m_contentState = ok ? ContentState::Ready : ContentState::Failed;
    emit self->changed();
}

// Leaves m_editorOpen alone: the form becomes empty but stays on screen.
void AdminNewsEditorModel::clearForm() {
    m_editingId.reset();
    emptyFields();
    m_creating = false;
    emit changed();
}

// Only hides the editor; the fields, the editing id and a running fetch are kept.
void AdminNewsEditorModel::closeEditor() {
    m_editorOpen = false;
    emit changed();
}

QString AdminNewsEditorModel::save(int windowWidth) {
    if (!saveEnabled())
        return {};
    const QString title = m_title.trimmed();
    const QString content = m_content.trimmed();
    const QString cover = m_coverUrl.trimmed();
    // Checked on the trimmed texts, so a title of blanks is refused. The fields themselves keep
    // what was typed.
    if (title.isEmpty() || content.isEmpty())
        return kRequired;
    m_saving = true;
    // Remembered now, since refresh() needs to know whether this save was a creation once it has
    // been answered.
    m_savingNew = !m_editingId.has_value();
    add(SaveNewsEvent{m_editingId, title, content, cover.isEmpty() ? std::nullopt : std::optional<QString>(cover)});
    // Narrow layouts return to the list after sending: a width of 839 closes the editor, 840 keeps
    // it open.
    if (m_editorOpen && windowWidth < kWideLayout)
        m_editorOpen = false;
    emit changed();
    return {};
}

void AdminNewsEditorModel::remove(const QString &id) {
    add(DeleteNewsEvent{id});
    // Emptying the form also outdates a fetch for the deleted item, so its text cannot land in the
    // blank form.
    if (m_editingId == id) {
        m_editingId.reset();
        emptyFields();
        m_creating = false;
        emit changed();
    }
}

void AdminNewsEditorModel::reload() { add(LoadAdminNews{}); }

void AdminNewsEditorModel::attached() {
    // Tab 2 is the news; nothing is asked for when the state already holds a list, whereas
    // reload() asks regardless.
    if (auto load = AdminPageModel::loadForTab(2, state()))
        add(std::move(*load));
}

void AdminNewsEditorModel::refresh() {
    // State changes that do not belong to a save of this editor stop here, as do those arriving
    // while the save is still running.
    if (!m_saving || state().newsSaving)
        return;
    // The save of this editor has answered.
    m_saving = false;
    // A failed save keeps the form for another try, and a saved existing item already has its id.
    if (state().successMessage != AdminBloc::kNewsSaved || !m_savingNew)
        return;
    if (state().savedNewsId) {
        // What was typed is now that item: a second save changes it.
        m_editingId = state().savedNewsId;
        m_creating = false;
    } else {
        // The server did not say which item it made: an empty form cannot make it twice.
        m_editingId.reset();
        emptyFields();
        m_creating = false;
    }
}

} // namespace pylo::hub
