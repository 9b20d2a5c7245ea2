/*
 * Fixes the strings that usage rows are written with, so that the code that records and the code
 * that reads share one spelling. Event names and property keys sit in two separate namespaces: a
 * recorder passes one event name and a JSON object built from the keys. The values, not the C++
 * identifiers, end up in the data. Renaming a constant therefore costs only a rebuild, while
 * changing its text splits old rows from new ones.
 */
#pragma once

// The names and property keys of every usage event the program records. They are the contract
// with the admin panel's local dashboard, which reads the rows back: change none of them
// without changing its reading too.
namespace pylo::hub::analytics {

namespace event {
// start-up, session and lifecycle
inline constexpr char sessionStart[] = "session_start";
inline constexpr char installActivated[] = "install_activated";
inline constexpr char appLaunch[] = "app_launch";
inline constexpr char appColdStartDuration[] = "app_cold_start_duration";
inline constexpr char appForeground[] = "app_foreground";
inline constexpr char appBackground[] = "app_background";
// This name and the next are the two that the consent gate lets through after the user has
// declined. It compares the whole text, case included, so a further crash event such as
// "crash_native" would be dropped on denied consent until isCrashEvent lists it as well.
inline constexpr char crash[] = "crash";
inline constexpr char uiCrash[] = "ui_crash";
inline constexpr char pushReceived[] = "push_received";
// network and state observation
inline constexpr char apiRequest[] = "api_request";
inline constexpr char apiError[] = "api_error";
inline constexpr char screenView[] = "screen_view";
inline constexpr char screenDuration[] = "screen_duration";
inline constexpr char blocEvent[] = "bloc_event";
inline constexpr char blocError[] = "bloc_error";
// Not a complete event name: the dot is part of the constant, so the type name is appended without
// another separator, "spinner." and "LoginState" giving "spinner.LoginState". Readers have to
// match these rows by prefix, since an equality test against this constant finds none of them.
inline constexpr char spinnerPrefix[] = "spinner."; // followed by the state holder's type name
// shell and sign-in
inline constexpr char tabView[] = "tab_view";
inline constexpr char tabDuration[] = "tab_duration";
inline constexpr char connectivityChanged[] = "connectivity_changed";
inline constexpr char menuItemTap[] = "menu_item_tap";
inline constexpr char reportOpened[] = "report_opened";
inline constexpr char loginAttempt[] = "login_attempt";
inline constexpr char loginDuration[] = "login_duration";
inline constexpr char loginResult[] = "login_result";
inline constexpr char checkSessionDuration[] = "check_session_duration";
inline constexpr char logout[] = "logout";
inline constexpr char themeApplied[] = "theme_applied";
// time to useful content
inline constexpr char ttucScheduleReady[] = "ttuc_schedule_ready";
inline constexpr char ttucNewsReady[] = "ttuc_news_ready";
inline constexpr char ttucLoginToContent[] = "ttuc_login_to_content"; // read by the dashboard, recorded by none yet
// schedule and work mode
inline constexpr char scheduleLoaded[] = "schedule_loaded";
inline constexpr char scheduleEmptyState[] = "schedule_empty_state";
inline constexpr char schedulePullRefresh[] = "schedule_pull_refresh";
inline constexpr char scheduleWeekChanged[] = "schedule_week_changed";
inline constexpr char scheduleDayChanged[] = "schedule_day_changed";
inline constexpr char scheduleOfflineFallback[] = "schedule_offline_fallback";
inline constexpr char teacherProfileOpened[] = "teacher_profile_opened";
inline constexpr char workmodeActivated[] = "workmode_activated";
inline constexpr char workmodeDeactivated[] = "workmode_deactivated";
// news
inline constexpr char newsListLoaded[] = "news_list_loaded";
inline constexpr char newsArticleOpened[] = "news_article_opened";
inline constexpr char newsArticleReadTime[] = "news_article_read_time";
// settings, appearance and themes
inline constexpr char sessionRevoked[] = "session_revoked";
inline constexpr char devicesPageOpened[] = "devices_page_opened";
inline constexpr char appearanceChanged[] = "appearance_changed";
inline constexpr char themeCreated[] = "theme_created";
inline constexpr char themeLiked[] = "theme_liked";
inline constexpr char themeEditorOpened[] = "theme_editor_opened";
inline constexpr char themesCatalogOpened[] = "themes_catalog_opened";
// add-on store
inline constexpr char storeOpened[] = "store_opened";
inline constexpr char addonInstall[] = "addon_install";
inline constexpr char addonUninstall[] = "addon_uninstall";
inline constexpr char addonToggle[] = "addon_toggle";
} // namespace event

namespace prop {
// The keys share one flat namespace, but each event carries its own JSON object, so different
// events can use the same key without clashing. Within one object a key holds a single value, and
// setting it again replaces the first.
inline constexpr char device[] = "device";
// AnalyticsRepository::trackTiming adds this key itself, in whole milliseconds with the rest cut
// off: 1999 microseconds are recorded as 1, and 999 as 0. Callers of trackTiming leave it out of
// their own props.
inline constexpr char durationMs[] = "duration_ms";
inline constexpr char platform[] = "platform";
inline constexpr char launchCount[] = "launch_count";
inline constexpr char daysSinceInstall[] = "days_since_install";
inline constexpr char isFirstLaunch[] = "is_first_launch";
inline constexpr char hasCachedSession[] = "has_cached_session";
inline constexpr char appVersion[] = "app_version";
inline constexpr char locale[] = "locale";
inline constexpr char cold[] = "cold";
inline constexpr char warm[] = "warm";
inline constexpr char errorType[] = "error_type";
inline constexpr char errorMessageHash[] = "error_message_hash";
inline constexpr char notificationType[] = "notification_type";
inline constexpr char appState[] = "app_state";
inline constexpr char endpoint[] = "endpoint";
inline constexpr char method[] = "method";
inline constexpr char statusCode[] = "status_code";
inline constexpr char isRetry[] = "is_retry";
inline constexpr char route[] = "route";
inline constexpr char bloc[] = "bloc";
// Shares its identifier with the sibling namespace of event names: analytics::prop::event is this
// key, analytics::event::crash is a name. Keep the qualification when using it.
inline constexpr char event[] = "event";
inline constexpr char error[] = "error";
inline constexpr char result[] = "result";
inline constexpr char tabIndex[] = "tab_index";
inline constexpr char source[] = "source";
inline constexpr char isWide[] = "is_wide";
inline constexpr char toOnline[] = "to_online";
// A different key from "to_online" above; a value written under one is not found under the other.
inline constexpr char isOnline[] = "is_online";
inline constexpr char itemId[] = "item_id";
inline constexpr char usernameHash[] = "username_hash";
inline constexpr char reason[] = "reason";
inline constexpr char presetName[] = "preset_name";
inline constexpr char isDarkMode[] = "is_dark_mode";
inline constexpr char pairCount[] = "pair_count";
inline constexpr char itemCount[] = "item_count";
inline constexpr char isColdStart[] = "is_cold_start";
inline constexpr char weekOffset[] = "week_offset";
inline constexpr char role[] = "role";
inline constexpr char hadCachedData[] = "had_cached_data";
inline constexpr char direction[] = "direction";
// Separate from "week_offset", so one event can carry both without either overwriting the other.
inline constexpr char targetWeekOffset[] = "target_week_offset";
inline constexpr char teacherName[] = "teacher_name";
inline constexpr char mode[] = "mode";
inline constexpr char faculty[] = "faculty";
inline constexpr char group[] = "group";
// Not interchangeable with "teacher_name": JSON keys are looked up whole, so the shared beginning
// does not help a reader.
inline constexpr char teacher[] = "teacher";
inline constexpr char completed[] = "completed";
inline constexpr char newsId[] = "news_id";
inline constexpr char sessionId[] = "session_id";
inline constexpr char allOther[] = "all_other";
inline constexpr char colorPreset[] = "color_preset";
// Three similar keys exist, "dark_mode", "is_dark_mode" and "is_dark". They are distinct strings,
// so take the one that the event's reader expects.
inline constexpr char darkMode[] = "dark_mode";
inline constexpr char themeId[] = "theme_id";
inline constexpr char name[] = "name";
inline constexpr char isDark[] = "is_dark";
inline constexpr char hasBgImage[] = "has_bg_image";
inline constexpr char action[] = "action";
inline constexpr char isEdit[] = "is_edit";
inline constexpr char addonCountAvailable[] = "addon_count_available";
inline constexpr char addonId[] = "addon_id";
inline constexpr char enabled[] = "enabled";
// Other spellings of the keys above that the dashboard still takes, after the key itself.
inline constexpr char duration[] = "duration";
// Being a fallback spelling, this counts only where the main key is absent. New recordings should
// use the main key, or the same measure ends up spread over several spellings.
inline constexpr char ms[] = "ms";
inline constexpr char deviceType[] = "device_type";
inline constexpr char os[] = "os";
inline constexpr char message[] = "message";
// These alternatives stay useful as long as stored rows may contain them; dropping one makes the
// values under it unreadable to the dashboard.
inline constexpr char exception[] = "exception";
} // namespace prop

} // namespace pylo::hub::analytics
