// cosmara-settings: the Linux desktop's settings window of the saver, with a
// live preview; every change applies and is saved at once.
#include <adwaita.h>
#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "about/AboutTexts.h"
#include "desktop/IdleService.h"
#include "desktop/Preview.h"
#include "hack/UserSettings.h"

namespace {
// Also the gettext domain and the CSS class of the window. PlainStyle spells the class out in its
// selectors, so the two have to change together.
constexpr const char* ProgramName = "cosmara-settings";
constexpr const char* ApplicationId = "com.example.Cosmara";
constexpr const char* ApplicationTitle = "Cosmara XE";
// A bare name without a folder: OnTry looks it up in PATH.
constexpr const char* SaverProgram = "cosmara-wayland";
// GTK's software renderer repaints the whole window for each preview frame,
// and the soft shadows and rounded corners of the window and of its boxed
// lists are most of that work (four times what the preview itself costs), so
// this window draws them square and without shadows.
constexpr const char* PlainStyle = "window.cosmara-settings.csd { box-shadow: 0 0 0 1px rgba(0, 0, 0, 0.23); "
                                   "border-radius: 0; outline: none; }"
                                   "window.cosmara-settings list, window.cosmara-settings list *, "
                                   "window.cosmara-settings row { box-shadow: none; border-radius: 0; }";

// GTK takes UTF-8 only, while the about texts are stored in Windows-1252: the single byte 0xE9
// becomes the pair 0xC3 0xA9. A failed conversion returns null, which becomes an empty string
// here, since a std::string must not be built from null.
std::string FromWindows1252(const char* text)
{
    gchar* converted = g_convert(text, -1, "UTF-8", "WINDOWS-1252", nullptr, nullptr, nullptr);
    std::string result = converted ? converted : "";
    g_free(converted);
    return result;
}

// Sets the name a screen reader speaks, for widgets that show no text of their own or whose text
// changes. The -1 ends the property list.
void Name(GtkWidget* widget, const char* name)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
}

// A hold on a widget for an answer that may come after its window has closed.
using THold = std::shared_ptr<GtkWidget>;

// Takes a reference that the last copy of the pointer gives back. It is a shared pointer because
// std::function copies what its lambda captures, so every copy counts as the same single
// reference.
THold Hold(GtkWidget* widget)
{
    return THold(GTK_WIDGET(g_object_ref(widget)), g_object_unref);
}

enum class TSession { Wayland, Sway, X11 };

// Asks the display GTK really opened, not the environment: a program running on X11 inside a
// Wayland session gets a GdkX11 display and counts as X11. SWAYSOCK matters only after that test,
// so it cannot turn an X11 display into a sway session.
TSession SessionOf(GtkWidget* widget)
{
    const char* type = G_OBJECT_TYPE_NAME(gtk_widget_get_display(widget));
    if (g_str_has_prefix(type, "GdkX11")) return TSession::X11;
    return g_getenv("SWAYSOCK") ? TSession::Sway : TSession::Wayland;
}

// One window and all it holds; it lives as long as the window.
class TSettingsWindow {
public:
    // Made with new and never deleted by its maker: Build ties the object to its window, which
    // deletes it. Signal handlers get the bare pointer as their data.
    explicit TSettingsWindow(GtkApplication* application);
    ~TSettingsWindow() = default;

private:
    void Build(GtkApplication* application);
    GtkWidget* PreferencesPage();
    GtkWidget* AboutPage();
    GtkWidget* SwitchRow(GtkWidget* group, const char* title, bool on, GCallback changed);
    // A change by the user: applied to the preview and saved at once.
    void Save();
    // Shows the text in the problem row at the top of the page; an empty one hides the row.
    void Say(const std::string& problem);

    static void OnColored(GtkSwitch* control, GParamSpec*, gpointer self);
    static void OnRotating(GtkSwitch* control, GParamSpec*, gpointer self);
    static void OnStars(GtkRange* control, gpointer self);
    static void OnMinutes(GtkSpinButton* control, gpointer self);
    static gboolean OnIdleSwitch(GtkSwitch* control, gboolean on, gpointer self);
    static void Answered(TSettingsWindow* w, GtkSwitch* control, bool on, const std::string& problem);
    GtkWidget* SessionLine(GtkWidget* group);
    void ReadIdleState(GtkSwitch* control, GtkWidget* line);
    static void OnTry(GtkButton*, gpointer self);
    static void OnX11Settings(GtkButton*, gpointer self);

    std::string Path = UserSettingsPath();
    // The values now in use, which may be ahead of the file when a save has failed.
    TUserSettings Settings;
    std::unique_ptr<TPreview> Preview;
    // Stays null on X11 and sway. Its destruction with this object cancels questions still waiting
    // for the manager.
    std::unique_ptr<TIdleService> Idle;
    GtkWidget* Window = nullptr;
    GtkWidget* ProblemGroup = nullptr;
    GtkWidget* ProblemRow = nullptr;
    GtkWidget* StarsValue = nullptr;
    // True until the constructor is done. Save and OnStars return at once meanwhile, so that
    // filling the widgets cannot write the file.
    bool Loading = true;
};

// The order matters: the widgets take their first values from Settings and the page embeds the
// preview's picture, so both must exist before Build. A reading problem can be told only
// afterwards, because Build makes the row that Say writes to.
TSettingsWindow::TSettingsWindow(GtkApplication* application)
{
    const TUserSettingsReading reading = ReadUserSettings(Path);
    Settings = reading.Settings;
    Preview = std::make_unique<TPreview>(TSettings{Settings.Colored, Settings.Rotating, Settings.StarCount});
    Build(application);
    if (!reading.Problem.empty())
        Say(reading.Problem + ". " + _("The defaults are in use; the file is left as it is until you change a setting."));
    Loading = false;
}

void TSettingsWindow::Say(const std::string& problem)
{
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(ProblemRow), problem.c_str());
    Name(ProblemRow, problem.c_str());
    gtk_widget_set_visible(ProblemGroup, !problem.empty());
}

// Writes all the settings, not just the changed one. After a failure the new values stay in
// Settings, so the next change that saves well brings the earlier ones along and hides the problem
// row.
void TSettingsWindow::Save()
{
    if (Loading) return;
    const std::string problem = WriteUserSettings(Path, Settings);
    if (problem.empty()) gtk_widget_set_visible(ProblemGroup, FALSE);
    else {
        Say(problem + ". " + _("Your choice applies until the window closes."));
        // The window takes over the new toast, so it is not released here.
        adw_preferences_window_add_toast(ADW_PREFERENCES_WINDOW(Window), adw_toast_new(_("Settings not saved")));
    }
}

// Returns the switch, not the row around it. A null handler leaves the switch unconnected; the
// idle switch uses this, as ReadIdleState connects it later.
GtkWidget* TSettingsWindow::SwitchRow(GtkWidget* group, const char* title, bool on, GCallback changed)
{
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    GtkWidget* control = gtk_switch_new();
    // Set before the handler is connected, so the starting value does not count as a change by the
    // user.
    gtk_switch_set_active(GTK_SWITCH(control), on);
    gtk_widget_set_valign(control, GTK_ALIGN_CENTER);
    // The row names its activatable widget after its title.
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), control);
    // A click anywhere on the row now flips the switch.
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), control);
    if (changed) g_signal_connect(control, "notify::active", changed, this);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    return control;
}

// The preview gets the value before the save, so a file that cannot be written does not hold back
// the picture.
void TSettingsWindow::OnColored(GtkSwitch* control, GParamSpec*, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    w->Settings.Colored = gtk_switch_get_active(control);
    w->Preview->Field().SetColored(w->Settings.Colored);
    w->Save();
}

void TSettingsWindow::OnRotating(GtkSwitch* control, GParamSpec*, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    w->Settings.Rotating = gtk_switch_get_active(control);
    w->Preview->Field().SetRotating(w->Settings.Rotating);
    w->Save();
}

void TSettingsWindow::OnStars(GtkRange* control, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    if (w->Loading) return;
    // The slider moves in fractions. Adding a half before cutting off rounds to the nearest count:
    // 1500.6 gives 1501.1 and so 1501, while 1500.4 gives 1500.9 and so 1500.
    const int32_t count = int32_t(gtk_range_get_value(control) + 0.5);
    // A drag sends many values that round to the same count, such as 1500.2 and 1500.4. Only a new
    // count reaches the field and the file.
    if (count == w->Settings.StarCount) return;
    w->Settings.StarCount = count;
    gtk_label_set_text(GTK_LABEL(w->StarsValue), std::to_string(count).c_str());
    w->Preview->Field().SetStarCount(count);
    w->Save();
}

void TSettingsWindow::OnMinutes(GtkSpinButton* control, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    const int minutes = gtk_spin_button_get_value_as_int(control);
    // Skips the write when the whole number of minutes has not changed.
    if (minutes == w->Settings.IdleMinutes) return;
    w->Settings.IdleMinutes = minutes;
    w->Save();
}

// Handles "state-set", which GTK sends when the user moves the switch. The knob has already moved
// by then, but the state behind it has not; Answered brings the two together again, whichever way
// the request went.
gboolean TSettingsWindow::OnIdleSwitch(GtkSwitch* control, gboolean on, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    // The switch keeps its old state until the manager has answered, and
    // takes no second change meanwhile.
    // The answer may come after the window has closed: the switch is kept
    // alive till then (also when the answer is dropped untold) and left
    // alone once it is out of the window.
    gtk_widget_set_sensitive(GTK_WIDGET(control), FALSE);
    const THold hold = Hold(GTK_WIDGET(control));
    w->Idle->Set(on, [w, hold, control, on](const std::string& problem) {
        // A root means the window is still there, and with it the object w points to. Without one,
        // w must not be touched.
        if (gtk_widget_get_root(GTK_WIDGET(control))) Answered(w, control, on, problem);
    });
    // TRUE keeps GTK's own handler from setting the state at once, before the manager has
    // answered.
    return TRUE;
}

// Ends what OnIdleSwitch began. On success the state follows the knob; on failure the knob goes
// back to the state, which was never changed, and the problem is shown.
void TSettingsWindow::Answered(TSettingsWindow* w, GtkSwitch* control, bool on, const std::string& problem)
{
    gtk_widget_set_sensitive(GTK_WIDGET(control), TRUE);
    if (problem.empty()) {
        gtk_switch_set_state(control, on);
        return;
    }
    // Moving the knob back sends "state-set" again. Unblocked, the handler would take that for a
    // new wish of the user and send the opposite request to the manager. The block finds the
    // handler by function and data, so both must match what ReadIdleState connected.
    g_signal_handlers_block_by_func(control, reinterpret_cast<gpointer>(OnIdleSwitch), w);
    gtk_switch_set_active(control, gtk_switch_get_state(control));
    g_signal_handlers_unblock_by_func(control, reinterpret_cast<gpointer>(OnIdleSwitch), w);
    w->Say(problem);
}

// What to write in a session's configuration that starts no user services.
GtkWidget* TSettingsWindow::SessionLine(GtkWidget* group)
{
    // The row is returned so that Build can hide it and ReadIdleState can show it. Its subtitle is
    // a command to be copied as it stands, so it is not translated.
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row),
                                  _("This session starts no user services. Add this line to its configuration "
                                    "(for sway: ~/.config/sway/config):"));
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), "exec cosmara-wayland --when-idle");
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    return row;
}

// Called once, from Build. The switch comes in greyed and unconnected, and becomes usable only
// when the manager has told the unit's state. If there is a problem instead, its row is removed
// and the line for the session's configuration shown.
void TSettingsWindow::ReadIdleState(GtkSwitch* control, GtkWidget* line)
{
    // The answer may come after the window has closed: the hold keeps the
    // switch alive till then, also when the answer is dropped untold.
    const THold hold = Hold(GTK_WIDGET(control));
    Idle->Read([this, hold, control, line](bool enabled, const std::string& problem) {
        // Comes before any use of this object or the line: when the switch is out of the window,
        // both may be gone.
        if (!gtk_widget_get_root(GTK_WIDGET(control))) return;
        if (!problem.empty()) {
            GtkWidget* row = gtk_widget_get_ancestor(GTK_WIDGET(control), ADW_TYPE_ACTION_ROW);
            GtkWidget* group = gtk_widget_get_ancestor(row, ADW_TYPE_PREFERENCES_GROUP);
            // Takes away the whole row, not just the switch. The hold keeps the switch itself
            // alive until this callback has been released.
            adw_preferences_group_remove(ADW_PREFERENCES_GROUP(group), row);
            gtk_widget_set_visible(line, TRUE);
            return;
        }
        // Knob and state are both set before the handler is connected below, so showing what the
        // manager said does not ask it to change anything.
        gtk_switch_set_active(control, enabled);
        gtk_switch_set_state(control, enabled);
        gtk_widget_set_sensitive(GTK_WIDGET(control), TRUE);
        g_signal_connect(control, "state-set", G_CALLBACK(OnIdleSwitch), this);
    });
}

// Starts the saver as a process of its own and does not wait for it. A failed start, for example
// when the program is not in PATH, is told in the problem row.
void TSettingsWindow::OnTry(GtkButton*, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    gchar* argv[] = {const_cast<gchar*>(SaverProgram), nullptr};
    GError* error = nullptr;
    GPid child = 0;
    if (!g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                       nullptr, &child, &error)) {
        w->Say(error->message);
        g_error_free(error);
        return;
    }
    // With G_SPAWN_DO_NOT_REAP_CHILD the caller must collect the child; without this watch an
    // ended saver would stay behind as a zombie process. The callback uses no window data, as the
    // window may close before the saver ends.
    g_child_watch_add(child, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
}

void TSettingsWindow::OnX11Settings(GtkButton*, gpointer self)
{
    auto* w = static_cast<TSettingsWindow*>(self);
    gchar* argv[] = {const_cast<gchar*>("xscreensaver-settings"), nullptr};
    GError* error = nullptr;
    // Without the do-not-reap flag GLib collects the child itself, so no watch is needed here.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
        w->Say(error->message);
        g_error_free(error);
    }
}

// Builds the problem, preview and star field groups, in the order they appear. It also sets
// ProblemGroup, ProblemRow and StarsValue, so it must run before Say or a slider change. Build
// adds the idle group to the returned page.
GtkWidget* TSettingsWindow::PreferencesPage()
{
    GtkWidget* page = adw_preferences_page_new();
    adw_preferences_page_set_title(ADW_PREFERENCES_PAGE(page), _("Settings"));
    adw_preferences_page_set_icon_name(ADW_PREFERENCES_PAGE(page), "preferences-system-symbolic");

    // What keeps the settings from being read or saved, shown until a save works.
    ProblemGroup = adw_preferences_group_new();
    ProblemRow = adw_action_row_new();
    gtk_widget_add_css_class(ProblemRow, "error");
    // Problem texts are shown as they are: with markup on, a "<" or "&" in one would be parsed.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(ProblemRow), FALSE);
    // Zero means no limit, so a long message wraps in full instead of being cut.
    adw_action_row_set_title_lines(ADW_ACTION_ROW(ProblemRow), 0);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(ProblemGroup), ProblemRow);
    gtk_widget_set_visible(ProblemGroup, FALSE);
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(ProblemGroup));

    GtkWidget* top = adw_preferences_group_new();
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
    gtk_frame_set_child(GTK_FRAME(frame), Preview->Widget());
    Name(Preview->Widget(), _("Preview"));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(top), frame);
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(top));

    GtkWidget* look = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(look), _("Star field"));
    SwitchRow(look, _("Activate color"), Settings.Colored, G_CALLBACK(OnColored));
    SwitchRow(look, _("Activate rotation"), Settings.Rotating, G_CALLBACK(OnRotating));
    GtkWidget* starsRow = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(starsRow), _("Stars:"));
    GtkWidget* stars = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, SliderMinStars, SliderMaxStars, 10);
    // Arrow keys move by 10 stars, the page keys by 500.
    gtk_range_set_increments(GTK_RANGE(stars), 10, 500);
    // The range clamps a count outside its limits. As OnStars is not connected yet, the clamped
    // value does not replace the saved one; that happens only when the user moves the slider.
    gtk_range_set_value(GTK_RANGE(stars), Settings.StarCount);
    gtk_scale_set_draw_value(GTK_SCALE(stars), FALSE);
    gtk_widget_set_hexpand(stars, TRUE);
    gtk_widget_set_size_request(stars, 120, -1);
    Name(stars, _("Stars:"));
    // The count as saved, also one the slider does not reach.
    StarsValue = gtk_label_new(std::to_string(Settings.StarCount).c_str());
    // Room for five characters from the start, so the slider beside it does not change width when
    // the count goes from 990 to 1000.
    gtk_label_set_width_chars(GTK_LABEL(StarsValue), 5);
    gtk_label_set_xalign(GTK_LABEL(StarsValue), 1);
    gtk_widget_add_css_class(StarsValue, "numeric");
    adw_action_row_add_suffix(ADW_ACTION_ROW(starsRow), stars);
    adw_action_row_add_suffix(ADW_ACTION_ROW(starsRow), StarsValue);
    g_signal_connect(stars, "value-changed", G_CALLBACK(OnStars), this);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(look), starsRow);
    GtkWidget* tryRow = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(tryRow), _("See it on every screen"));
    GtkWidget* tryButton = gtk_button_new_with_label(_("Try it"));
    gtk_widget_set_valign(tryButton, GTK_ALIGN_CENTER);
    g_signal_connect(tryButton, "clicked", G_CALLBACK(OnTry), this);
    adw_action_row_add_suffix(ADW_ACTION_ROW(tryRow), tryButton);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(look), tryRow);
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(look));
    return page;
}

// One row for each language, with its flag in front and its two credit lines as title and
// subtitle. The texts are converted into local strings, which may go at the end of each round
// because the widgets keep copies.
GtkWidget* TSettingsWindow::AboutPage()
{
    GtkWidget* page = adw_preferences_page_new();
    adw_preferences_page_set_title(ADW_PREFERENCES_PAGE(page), _("About"));
    adw_preferences_page_set_icon_name(ADW_PREFERENCES_PAGE(page), "help-about-symbolic");
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), ApplicationTitle);
    const std::string maker = FromWindows1252(AboutMakerLine);
    adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(group), maker.c_str());
    for (const TAboutLanguage& language : AboutLanguages) {
        const std::string title = FromWindows1252(language.TitleWord) + ApplicationTitle;
        const std::string line1 = FromWindows1252(language.CreditLine1);
        const std::string line2 = FromWindows1252(language.CreditLine2);
        GtkWidget* row = adw_action_row_new();
        adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), line1.c_str());
        adw_action_row_set_subtitle(ADW_ACTION_ROW(row), line2.c_str());
        // The flag's name picks the picture built into the program: a Flag of "xy" would load
        // xy.bmp from the flags folder.
        const std::string resource = std::string("/com/example/Cosmara/flags/") + language.Flag + ".bmp";
        GtkWidget* flag = gtk_image_new_from_resource(resource.c_str());
        gtk_image_set_pixel_size(GTK_IMAGE(flag), 32);
        // The language's title is not shown; it serves as the spoken name of the flag.
        Name(flag, title.c_str());
        adw_action_row_add_prefix(ADW_ACTION_ROW(row), flag);
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    }
    GtkWidget* contact = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(contact), FromWindows1252(AboutContactLine).c_str());
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), contact);
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(group));
    return page;
}

// Puts the window together, chooses the idle group by session, ties this object to the window and
// shows it last, when everything is in place.
void TSettingsWindow::Build(GtkApplication* application)
{
    Window = adw_preferences_window_new();
    gtk_widget_add_css_class(Window, ProgramName);
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, PlainStyle, -1);
    // The style is added for the whole display, but each of its selectors begins with this
    // window's class. The display keeps its own reference, so ours can be released below.
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(Window), GTK_STYLE_PROVIDER(style),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
    // Lets the application find the window on a second start, and keeps it running while the
    // window is open.
    gtk_window_set_application(GTK_WINDOW(Window), application);
    gtk_window_set_title(GTK_WINDOW(Window), ApplicationTitle);
    gtk_window_set_icon_name(GTK_WINDOW(Window), ApplicationId);
    gtk_window_set_default_size(GTK_WINDOW(Window), 480, 720);
    adw_preferences_window_set_search_enabled(ADW_PREFERENCES_WINDOW(Window), FALSE);
    GtkWidget* page = PreferencesPage();
    adw_preferences_window_add(ADW_PREFERENCES_WINDOW(Window), ADW_PREFERENCES_PAGE(page));

    GtkWidget* idle = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(idle), _("Start when idle"));
    const TSession session = SessionOf(Window);
    // On X11 both stay null and so does Idle; on sway only the line is made. The test of Idle
    // further down therefore also guards the null switch.
    GtkWidget* line = nullptr;
    GtkWidget* control = nullptr;
    if (session == TSession::X11) {
        GtkWidget* row = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row),
                                      _("On X11 the saver daemon (XScreenSaver) shows the star field; choose it there."));
        // Only whether the program was found counts; the path is released at once. Without it the
        // row has its text but no button.
        if (gchar* found = g_find_program_in_path("xscreensaver-settings")) {
            g_free(found);
            GtkWidget* open = gtk_button_new_with_label(_("Open XScreenSaver settings"));
            gtk_widget_set_valign(open, GTK_ALIGN_CENTER);
            g_signal_connect(open, "clicked", G_CALLBACK(OnX11Settings), this);
            adw_action_row_add_suffix(ADW_ACTION_ROW(row), open);
        }
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(idle), row);
    } else {
        // Sway starts no user services, whatever runs on its bus.
        line = SessionLine(idle);
        if (session != TSession::Sway) {
            // Shown greyed until the manager tells the unit's state; the
            // line takes its place if no manager answers.
            gtk_widget_set_visible(line, FALSE);
            control = SwitchRow(idle, _("Start when idle"), false, nullptr);
            gtk_widget_set_sensitive(control, FALSE);
            Idle = std::make_unique<TIdleService>();
        }
        // Offered on sway too, where the line is the only way to start the saver.
        GtkWidget* minutesRow = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(minutesRow), _("Minutes idle before it starts"));
        GtkWidget* minutes = gtk_spin_button_new_with_range(MinIdleMinutes, MaxIdleMinutes, 1);
        // Set before OnMinutes is connected, so opening the window writes nothing.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(minutes), Settings.IdleMinutes);
        gtk_widget_set_valign(minutes, GTK_ALIGN_CENTER);
        g_signal_connect(minutes, "value-changed", G_CALLBACK(OnMinutes), this);
        adw_action_row_add_suffix(ADW_ACTION_ROW(minutesRow), minutes);
        adw_action_row_set_activatable_widget(ADW_ACTION_ROW(minutesRow), minutes);
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(idle), minutesRow);
    }
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(idle));
    adw_preferences_window_add(ADW_PREFERENCES_WINDOW(Window), ADW_PREFERENCES_PAGE(AboutPage()));
    // Asked once the switch is in the window: an answer for a switch out of
    // it is dropped.
    if (Idle) ReadIdleState(GTK_SWITCH(control), line);

    // From here the window owns this object and deletes it when it is itself finalized. That stops
    // the preview's timer and cancels any call to the manager.
    g_object_set_data_full(G_OBJECT(Window), "cosmara-settings-window", this,
                           [](gpointer self) { delete static_cast<TSettingsWindow*>(self); });
    // Having the variable set is enough, whatever its value.
    if (g_getenv("COSMARA_SETTINGS_TIMING")) {
        // For the benchmark: when the first frame with the preview in it is on screen.
        g_signal_connect(Window, "map", G_CALLBACK(+[](GtkWidget* window, gpointer) {
                             // Asked for in "map", not earlier: a widget has a frame clock only
                             // once it is realized.
                             GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
                             g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer) {
                                                  // The monotonic clock counts microseconds, so
                                                  // 12345678 is printed as 12.345678 seconds.
                                                  std::printf("first frame %.6f\n", double(g_get_monotonic_time()) / 1e6);
                                                  // Output to a pipe is buffered in blocks; unflushed,
                                                  // the line would reach a waiting reader much later.
                                                  std::fflush(stdout);
                                                  // Takes this handler off the clock, found by its
                                                  // null data, so later frames print nothing.
                                                  g_signal_handlers_disconnect_matched(c, G_SIGNAL_MATCH_DATA, 0, 0,
                                                                                       nullptr, nullptr, nullptr);
                                              }),
                                              nullptr);
                         }),
                         nullptr);
    }
    gtk_window_present(GTK_WINDOW(Window));
}

// The locale files beside the program in a build tree, else the installed ones.
std::string LocaleFolder()
{
    // The link gives the program's real path, wherever it was started from. A program at
    // /build/cosmara-settings looks for /build/locale and uses it if it is a folder. When the link
    // cannot be read, the folder set at compile time stands.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    std::string folder = COSMARA_LOCALEDIR;
    if (self) {
        gchar* dir = g_path_get_dirname(self);
        gchar* beside = g_build_filename(dir, "locale", nullptr);
        // The string takes a copy, so the path can be freed right after.
        if (g_file_test(beside, G_FILE_TEST_IS_DIR)) folder = beside;
        g_free(beside);
        g_free(dir);
        g_free(self);
    }
    return folder;
}
} // namespace

// Sets up the translations before any window is built, since each text is looked up at the moment
// its widget is made. The rest happens in "activate".
int main(int argc, char** argv)
{
    // Takes the user's language from the environment. Without this call the program stays in the
    // "C" locale and gettext returns the texts untranslated.
    std::setlocale(LC_ALL, "");
    bindtextdomain(ProgramName, LocaleFolder().c_str());
    // GTK needs UTF-8 even where the user's locale has another encoding.
    bind_textdomain_codeset(ProgramName, "UTF-8");
    textdomain(ProgramName);
    g_set_prgname(ProgramName);

    // The ID makes the application single: a second start passes its activation to the running
    // process and ends.
    AdwApplication* application = adw_application_new(ApplicationId, G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(application, "activate", G_CALLBACK(+[](GtkApplication* app, gpointer) {
                         // A second start shows the window that is already open.
                         if (GtkWindow* open = gtk_application_get_active_window(app)) {
                             gtk_window_present(open);
                             return;
                         }
                         // Not lost: the object hands itself over to its window in Build.
                         new TSettingsWindow(app);
                     }),
                     nullptr);
    // Returns when the last window has closed.
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
