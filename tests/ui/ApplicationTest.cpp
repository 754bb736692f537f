// The application object: forms made and destroyed in the right order, the
// message loop, its own window, and how exceptions reach the user.
#include <stdexcept>

#include "tests/ui/UiTest.h"
#include "framework/system/Exceptions.h"

namespace {

class ApplicationTest : public UiTest {};

// OnCreate finds the form in the reference, its constructor finished; a
// constructor that fails leaves the reference null, whatever it held.
TEST_F(ApplicationTest, CreateFormFillsTheReferenceBeforeOnCreateAndNullsItOnFailure)
{
    TTestForm* form = nullptr;
    TTestForm* seenInCreate = nullptr;
    bool constructedInCreate = false;
    const TTestForm::TDesign design = [&](TTestForm& f) {
        f.OnCreate = [&](TObject* sender) {
            seenInCreate = form;
            constructedInCreate = f.Constructed;
            EXPECT_EQ(sender, &f);
        };
    };
    FApp->CreateForm(form, design);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(seenInCreate, form);
    EXPECT_TRUE(constructedInCreate);
    EXPECT_EQ(FApp->MainForm(), form);

    TTestForm* const first = form;
    int created = 0;
    const TTestForm::TDesign failing = [&](TTestForm& f) {
        f.OnCreate = [&](TObject*) { ++created; };
        throw EConvertError(L"no form today");
    };
    EXPECT_THROW(FApp->CreateForm(form, failing), EConvertError);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(FApp->MainForm(), first);
}

// Showing a form designed visible is the last step of its making; when it
// fails, the form goes again, and its OnDestroy undoes what OnCreate did.
TEST_F(ApplicationTest, AFormThatCannotShowItselfIsTakenApartAndNotHandedOut)
{
    std::vector<std::string> log;
    const TTestForm::TDesign design = [&](TTestForm& f) {
        f.SetVisible(true);
        f.OnCreate = [&](TObject*) { log.push_back("create"); };
        f.OnShow = [&](TObject*) { throw EOutOfResources(L"Out of system resources"); };
        f.OnDestroy = [&](TObject*) { log.push_back("destroy"); };
    };
    TTestForm* form = nullptr;
    EXPECT_THROW(FApp->CreateForm(form, design), EOutOfResources);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(FApp->MainForm(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"create", "destroy"}));
    FApp.reset();
    EXPECT_EQ(log.size(), 2u) << "destroyed once";
}

TEST_F(ApplicationTest, FirstFormIsTheMainFormAndHasAHiddenWindowAtOnce)
{
    TTestForm* first = nullptr;
    TTestForm* second = nullptr;
    FApp->CreateForm(first);
    FApp->CreateForm(second);

    EXPECT_EQ(FApp->MainForm(), first);
    ASSERT_TRUE(first->HandleAllocated());
    EXPECT_FALSE(IsWindowVisible(first->Handle()));
    // Only the main form's window is made right away.
    EXPECT_FALSE(second->HandleAllocated());
}

// OnCreate inside CreateForm, OnDestroy only when the application goes, after
// the loop, while the form is whole; a form designed visible shows itself as
// CreateForm ends, after OnCreate.
TEST_F(ApplicationTest, EventsRunFromCreateFormToTheEndOfTheApplication)
{
    std::vector<std::string> log;
    for (bool designedVisible : {false, true}) {
        SCOPED_TRACE(designedVisible ? "designed visible" : "designed hidden");
        log.clear();
        NewApplication();
        const TTestForm::TDesign design = [&](TTestForm& form) {
            form.SetVisible(designedVisible);
            form.OnCreate = [&](TObject*) { log.push_back("create"); };
            form.OnShow = [&](TObject*) { log.push_back("show"); };
            form.OnDestroy = [&](TObject*) {
                // Asking for Handle() would make a window anew.
                log.push_back(form.HandleAllocated() && IsWindow(form.Handle()) ? "destroy, whole" : "destroy");
            };
        };
        TTestForm* form = nullptr;
        FApp->CreateForm(form, design);
        log.push_back("created");
        PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
        FApp->Run();
        log.push_back("run returned");
        // The window outlives the loop: the form goes with the application.
        EXPECT_TRUE(IsWindow(form->Handle()));
        FApp.reset();
        const std::vector<std::string> expected =
            designedVisible ? std::vector<std::string>{"create", "show", "created", "run returned", "destroy, whole"}
                            : std::vector<std::string>{"create", "created", "show", "run returned", "destroy, whole"};
        EXPECT_EQ(log, expected);
    }
}

// More forms from their constructors' arguments: never the main form, their
// OnCreate at once, their OnDestroy when ended early or, for the rest, with
// the application, the newest first.
TEST_F(ApplicationTest, NewFormsRunTheirLifeCycleThroughTheApplication)
{
    std::vector<std::string> log;
    auto design = [&](const std::string& name) {
        return [&log, name](TTestForm& form) {
            form.OnCreate = [&log, name](TObject*) { log.push_back("create " + name); };
            form.OnDestroy = [&log, name](TObject*) { log.push_back("destroy " + name); };
        };
    };
    TTestForm* main = nullptr;
    FApp->CreateForm(main, design("main"));
    TTestForm* first = FApp->NewForm<TTestForm>(FApp.get(), design("first"));
    TTestForm* second = FApp->NewForm<TTestForm>(FApp.get(), design("second"));
    TTestForm* third = FApp->NewForm<TTestForm>(FApp.get(), design("third"));
    EXPECT_EQ(FApp->MainForm(), main);
    EXPECT_TRUE(first->Constructed && second->Constructed && third->Constructed);
    EXPECT_EQ(GetWindow(second->Handle(), GW_OWNER), FApp->Handle());

    FApp->DestroyForm(second);
    EXPECT_EQ(log.back(), "destroy second");
    FApp->DestroyForm(second); // no longer the application's: nothing happens
    FApp.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"create main", "create first", "create second", "create third",
                                             "destroy second", "destroy third", "destroy first", "destroy main"}));
}

TEST_F(ApplicationTest, RunShowsTheMainFormAndEndsWhenItCloses)
{
    TTestForm* form = nullptr;
    bool visibleInLoop = false;
    const TTestForm::TDesign design = [&](TTestForm& f) {
        f.OnKeyDown = [&](TObject*, WORD&, TShiftState) {
            visibleInLoop = IsWindowVisible(f.Handle()) != FALSE;
            f.Close();
        };
    };
    FApp->CreateForm(form, design);
    PostMessageW(form->Handle(), WM_KEYDOWN, 'A', 0);
    FApp->Run();
    EXPECT_TRUE(visibleInLoop);
    EXPECT_TRUE(FApp->Terminated());
}

TEST_F(ApplicationTest, ClosingAFormThatIsNotTheMainFormOnlyHidesIt)
{
    TTestForm* main = nullptr;
    TTestForm* other = nullptr;
    FApp->CreateForm(main);
    FApp->CreateForm(other);
    other->Show();
    other->Close();
    EXPECT_FALSE(IsWindowVisible(other->Handle()));
    EXPECT_FALSE(FApp->Terminated());
}

TEST_F(ApplicationTest, OwnWindowCarriesTheTitleAndOwnsTheForms)
{
    FApp->Initialize();
    const HWND own = FApp->Handle();
    EXPECT_EQ(ClassOf(own), L"TApplication");
    EXPECT_EQ(WindowText(own), L"Cosmara UI test");
    FApp->SetTitle(L"Cosmara XE");
    EXPECT_EQ(WindowText(own), L"Cosmara XE");
    EXPECT_EQ(GetWindow(own, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongW(own, GWL_STYLE) & WS_CHILD);

    TTestForm* form = nullptr;
    FApp->CreateForm(form);
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), own);
}

TEST_F(ApplicationTest, ShowingTheMainFormShowsTheOwnWindowUnlessOnShowHidesIt)
{
    // A visible application window is the program's task-bar button; the
    // forms hide it in their OnShow.
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden in OnShow" : "left alone");
        NewApplication();
        const TTestForm::TDesign design = [&](TTestForm& form) {
            if (hide) form.OnShow = [&](TObject*) { ShowWindow(FApp->Handle(), SW_HIDE); };
        };
        TTestForm* form = nullptr;
        FApp->CreateForm(form, design);
        EXPECT_FALSE(IsWindowVisible(FApp->Handle()));
        form->Show();
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
        EXPECT_EQ(IsWindowVisible(FApp->Handle()) != FALSE, !hide);
    }
}

// An exception that leaves a handler is handed to the application and the
// loop goes on: the next message is handled as usual.
TEST_F(ApplicationTest, ExceptionsFromHandlersAreShownAndTheLoopGoesOn)
{
    struct TCase {
        const char* Name;
        std::function<void()> Raise;
        std::wstring Shown;
    };
    const TCase cases[] = {
        {"Exception", [] { throw Exception(L"boom"); }, L"boom"},
        {"a derived class", [] { throw EConvertError(L"'x' is not a valid integer value"); },
         L"'x' is not a valid integer value"},
        {"a standard exception", [] { throw std::length_error("too long"); }, L"too long"},
        {"not an exception class", [] { throw 42; }, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FShown.clear();
        TTestForm* form = nullptr;
        const TTestForm::TDesign design = [&](TTestForm& f) {
            f.OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
                if (key == 'X') c.Raise();
                if (key == VK_ESCAPE) f.Close();
            };
        };
        FApp->CreateForm(form, design);
        PostMessageW(form->Handle(), WM_KEYDOWN, 'X', 0);
        PostMessageW(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        FApp->Run();
        EXPECT_EQ(FShown, std::vector<std::wstring>{c.Shown});
        EXPECT_TRUE(FApp->Terminated());
    }
}

TEST_F(ApplicationTest, ExceptionInOnCreateIsShownAndTheFormIsStillMade)
{
    TTestForm* form = nullptr;
    const TTestForm::TDesign design = [](TTestForm& f) {
        f.OnCreate = [](TObject*) { throw EFOpenError(L"Cannot open file \"Cosmara.ini\""); };
    };
    FApp->CreateForm(form, design);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_EQ(FShown, std::vector<std::wstring>{L"Cannot open file \"Cosmara.ini\""});
}

TEST_F(ApplicationTest, ExceptionInOnDestroyIsShown)
{
    TTestForm* form = nullptr;
    const TTestForm::TDesign design = [](TTestForm& f) { f.OnDestroy = [](TObject*) { throw Exception(L"late"); }; };
    FApp->CreateForm(form, design);
    FApp.reset();
    EXPECT_EQ(FShown, std::vector<std::wstring>{L"late"});
}

// The real box: captioned with the title, error icon, OK only, the message
// with its full stop.
TEST_F(ApplicationTest, ShowExceptionOpensAnErrorBoxCaptionedWithTheTitle)
{
    struct TCase {
        std::wstring Message;
        std::wstring Text;
    };
    const TCase cases[] = {
        {L"Cannot open file", L"Cannot open file."},
        {L"Done.", L"Done."},
        {L"", L""},
    };
    FApp->SetTitle(L"Cosmara XE");
    for (const TCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.Message));
        TBoxWatcher watcher(L"Cosmara XE", 0);
        FApp->ShowException(Exception(c.Message));
        ASSERT_TRUE(watcher.Finish());
        EXPECT_EQ(watcher.Seen().Caption, L"Cosmara XE");
        EXPECT_EQ(watcher.Seen().Text, c.Text);
        EXPECT_TRUE(watcher.Seen().ErrorIcon);
        EXPECT_TRUE(watcher.Seen().OkOnly);
    }
}

// A message posted while the box ends can be lost in the box's own loop, so
// the test ends the application from a timer, whose ticks Windows repeats.
TEST_F(ApplicationTest, WithoutOnExceptionAHandlerErrorOpensTheBoxAndTheLoopGoesOn)
{
    FApp->OnException = nullptr;
    FApp->SetTitle(L"Cosmara XE");
    std::unique_ptr<TBoxWatcher> watcher;
    int ticksAfterBox = 0;
    TTestForm* form = nullptr;
    const TTestForm::TDesign design = [&](TTestForm& f) {
        f.OnKeyDown = [](TObject*, WORD&, TShiftState) { throw std::runtime_error("not one of ours"); };
        TTimer* timer = f.AddTimer();
        timer->SetInterval(10);
        timer->OnTimer = [&](TObject*) {
            if (watcher && watcher->Closed() && ++ticksAfterBox == 3) f.Close();
        };
    };
    FApp->CreateForm(form, design);
    watcher = std::make_unique<TBoxWatcher>(L"Cosmara XE", 0);
    PostMessageW(form->Handle(), WM_KEYDOWN, 'X', 0);
    FApp->Run();
    ASSERT_TRUE(watcher->Finish());
    EXPECT_TRUE(watcher->Seen().ErrorIcon);
    EXPECT_EQ(watcher->Seen().Text, L"not one of ours.");
    EXPECT_EQ(ticksAfterBox, 3);
}

} // namespace
