// The window layer: the system's events as the input module receives them (positions from the
// bottom-left, names as SDL writes them, Escape as back), quitting when the window closes, pausing
// while away, and the link and activity calls. Events are put into SDL's queue as the system would.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/reflect.h"
#include "engine/platform/activity.h"
#include "engine/platform/open_url.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/platform/window_module.h"
#include "tests/support/harness.h"

namespace {

using namespace engine::platform;

// Writes each platform event it hears as one short string, so a test can compare a whole run of
// events, order included, with a single list. The fixture below registers it with a WindowModule
// on an offscreen window. Tests push SDL events, step the harness so the module handles the queue,
// and then read seen. The URL and activity tests at the end need no window and call their
// functions directly.
class Recorder : public PlatformEventListener {
public:
    std::vector<std::string> seen;
    void OnKey(const KeyEvent& e) override {
        seen.push_back(std::string("key ") + e.key + (e.down ? " down" : " up") +
                       (e.repeat ? " repeat" : ""));
    }
    void OnMouseButton(const MouseButtonEvent& e) override {
        // The button is written as its enumerator's number: the tests below expect 0 for SDL's
        // left button and 2 for its right.
        seen.push_back("button " + std::to_string(static_cast<int>(e.button)) + (e.down ? " down " : " up ") +
                       Xy(e.x, e.y));
    }
    void OnMouseMotion(const MouseMotionEvent& e) override {
        seen.push_back("motion " + Xy(e.x, e.y) + " by " + Xy(e.deltaX, e.deltaY));
    }
    void OnMouseWheel(const MouseWheelEvent& e) override { seen.push_back("wheel " + Xy(e.x, e.y)); }
    void OnTouch(const TouchEvent& e) override {
        // The phase's numeric value indexes this table, so the order here must match the
        // TouchPhase enumerators.
        static const char* phases[] = {"began", "moved", "ended", "canceled"};
        seen.push_back("touch " + std::to_string(e.id) + " " + phases[static_cast<int>(e.phase)] + " " +
                       Xy(e.x, e.y));
    }
    void OnGamepadAxis(const GamepadAxisEvent& e) override {
        seen.push_back("axis " + e.axis + " " + Num(e.value));
    }
    void OnGamepadButton(const GamepadButtonEvent& e) override {
        seen.push_back("pad " + e.button + (e.down ? " down" : " up"));
    }
    void OnTextInput(const TextInputEvent& e) override { seen.push_back("text " + e.text); }
    void OnBack() override { seen.push_back("back"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }

    static std::string Num(float v) {
        char buf[32];
        // %g drops trailing zeros, so 10.0f prints as 10 and 0.25f as 0.25. It keeps six
        // significant digits; smaller differences do not show in the expected strings.
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }
    static std::string Xy(float x, float y) { return Num(x) + "," + Num(y); }
};

// Records pause calls made on a component, to show that pausing reaches behaviours in the scene as
// well as platform listeners.
class PauseWatcher : public engine::Behaviour {
    CS_TYPE(PauseWatcher)
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};
CS_DEFINE_TYPE(PauseWatcher, engine::Behaviour)
void PauseWatcher::Reflect(engine::TypeBuilder<PauseWatcher>&) {}

class WindowEvents : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown, which must
    // therefore cope with a module that was never made.
    void SetUp() override {
        WindowSettings settings;
        settings.width = 400;
        settings.height = 300;
        settings.offscreen = true;
        std::string error;
        window_ = Window::Create(settings, &error);
        ASSERT_TRUE(window_) << "no offscreen window: " << error;
        module_ = std::make_unique<WindowModule>(*window_);
        module_->AddListener(&recorder_);
        h_.engine().AddModule(module_.get());
        h_.Step();  // whatever the system queued on opening
        // Clearing comes after the step, because the step is what records the opening events; the
        // other way round they would head every expected list.
        recorder_.seen.clear();
    }
    // Takes things down in reverse order: the module leaves the engine, then is destroyed, then
    // its window goes. The members' own destructors would not do, since h_ is declared first and
    // so destroyed last, leaving its engine listing a dead module.
    void TearDown() override {
        if (module_) h_.engine().RemoveModule(module_.get());
        module_.reset();
        window_.reset();
    }
    // SDL copies the event, so a local is enough. It returns 1 when queued, 0 when filtered out
    // and a negative number on error, hence the comparison with 1. The assertion returns from this
    // helper only, not from the calling test.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The scancode stays zero, so the names the tests expect have to come from the keycode.
    void PushKey(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    }

    test::Harness h_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<WindowModule> module_;
    Recorder recorder_;
};

TEST_F(WindowEvents, TheWindowHasAGlContextAndSetsTheScreenSize) {
    EXPECT_TRUE(window_->offscreen());
    EXPECT_EQ(window_->drawableWidth(), 400);
    EXPECT_EQ(window_->drawableHeight(), 300);
    EXPECT_EQ(engine::Screen::width(), 400);
    EXPECT_EQ(engine::Screen::height(), 300);
    EXPECT_FALSE(window_->glVersion().empty());
    EXPECT_FALSE(window_->vsync()) << "never vsync offscreen: it would pace nothing";
}

TEST_F(WindowEvents, KeysArriveByNameAndEscapeIsAlsoTheBackKey) {
    PushKey(SDLK_w, true);
    PushKey(SDLK_w, true, KMOD_NONE, true);
    PushKey(SDLK_w, false);
    PushKey(SDLK_LSHIFT, true);
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_ESCAPE, true);
    // Holding Escape repeats the key line but not the back, so one press goes back once. The eight
    // events pushed here give ten lines: the first Escape and AC Back add one each.
    PushKey(SDLK_ESCAPE, true, KMOD_NONE, true);
    PushKey(SDLK_AC_BACK, true);
    h_.Step();
    EXPECT_EQ(recorder_.seen,
              (std::vector<std::string>{"key W down", "key W down repeat", "key W up", "key Left Shift down",
                                        "key Space down", "key Escape down", "back", "key Escape down repeat",
                                        "key AC Back down", "back"}));
}

// Both the press and the release of F11 and of Alt+Return are swallowed; a release passed on alone
// would reach listeners without its press. Of five events only the last, Return without Alt, is
// recorded.
TEST_F(WindowEvents, FullscreenKeysSwitchTheWindowAndAreNotPassedOn) {
    PushKey(SDLK_F11, true);
    PushKey(SDLK_F11, false);
    PushKey(SDLK_RETURN, true, KMOD_LALT);
    PushKey(SDLK_RETURN, false, KMOD_LALT);
    PushKey(SDLK_RETURN, true);
    h_.Step();
    EXPECT_EQ(recorder_.seen, (std::vector<std::string>{"key Return down"}))
        << "plain Return is a key like any other";
}

// With a window 300 high, a y of 20 becomes 300 - 20 = 280 and 290 becomes 10. Relative motion
// only changes sign, so -4 becomes 4.
TEST_F(WindowEvents, MouseAndTouchPositionsCountFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    e.button.clicks = 1;
    Push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 290;
    e.motion.xrel = 5;
    e.motion.yrel = -4;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 30;
    e.button.y = 290;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;  // the system's mouse copy of a touch: not passed on
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = 2.0f;
    e.wheel.preciseY = 1.0f;
    // A flipped wheel reports reversed directions, so both axes are negated: 2,1 arrives as -2,-1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so y is flipped as 1 - 0.25 = 0.75.
    // The next two events reuse e and keep the finger's id and y.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;
    Push(e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.5f;
    Push(e);
    e.type = SDL_FINGERUP;
    Push(e);
    h_.Step();
    EXPECT_EQ(recorder_.seen, (std::vector<std::string>{
                                  "button 0 down 10,280",
                                  "motion 30,10 by 5,4",
                                  "button 2 up 30,10",
                                  "wheel -2,-1",
                                  "touch 7 began 0.25,0.75",
                                  "touch 7 moved 0.5,0.75",
                                  "touch 7 ended 0.5,0.75",
                              }));
}

TEST_F(WindowEvents, GamepadAxesAndButtonsArriveBySdlName) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The negative side has one step more than the positive. Both ends must still give exactly -1
    // and 1: dividing by 32767 throughout would print -1.00003 here.
    e.caxis.value = -32768;
    Push(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    Push(e);
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Push(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    Push(e);
    h_.Step();
    EXPECT_EQ(recorder_.seen,
              (std::vector<std::string>{"axis leftx -1", "axis righttrigger 1", "pad a down", "pad a up"}));
}

TEST_F(WindowEvents, LosingFocusOrMinimisingPausesTheApplicationOnceUntilBothAreBack) {
    engine::RegisterType<PauseWatcher>();
    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<PauseWatcher>();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Both events are handled in one step, yet only the first may pause; the second adds another
    // reason to stay paused.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    h_.Step();
    EXPECT_TRUE(module_->paused());
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    h_.Step();
    EXPECT_TRUE(module_->paused()) << "restored but still without focus";
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    h_.Step();
    EXPECT_FALSE(module_->paused());
    // The behaviour and the listener each hear one pause and one resume, though four window events
    // were sent.
    EXPECT_EQ(watcher->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(recorder_.seen, (std::vector<std::string>{"pause", "resume"}));
}

class WindowClose : public WindowEvents, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowClose, EndsTheRunCleanly) {
    if (GetParam())
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    else
        Push(SDL_Event{.type = SDL_QUIT});
    // Pushing the event changes nothing yet; the quit request appears once a step handles the
    // queue.
    EXPECT_FALSE(h_.engine().QuitRequested());
    h_.Step();
    EXPECT_TRUE(h_.engine().QuitRequested());
    EXPECT_EQ(h_.engine().ExitCode(), 0);
}

// gtest allows only letters, digits and underscores in these names, and they must differ.
INSTANTIATE_TEST_SUITE_P(Ways, WindowClose, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "CloseButton" : "QuitEvent");
});

// The scheme is matched without regard to case, and a market link may omit the slashes. Refused
// are other schemes, a web link with nothing after the slashes, and links with a space, a line
// break or a leading dash.
TEST(OpenUrl, OnlyWebAndStoreLinksOpen) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"market://search?q=pub:Tollvard", true},
        {"https://example.com/page", true},
        {"HTTP://EXAMPLE.COM", true},
        {"market:details?id=x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"", false},
        {"xdg-open", false},
    };
    test::Harness h;
    std::vector<std::string> opened;
    // Collects the links instead of opening them on the machine that runs the test.
    SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(OpenURL(c.url), c.opens) << c.url;
    }
    // The opener holds a reference to the local list, so it must be dropped before the test
    // returns.
    SetUrlOpener({});
    // Each link is checked and then opened, yet the counts are four opened and eight refused:
    // IsOpenableUrl neither opens nor logs.
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(h.log().CountContaining("OpenURL: refused"), 8);
}

TEST(OpenUrl, StoreLinksBecomeTheStoresWebPagesOnTheDesktop) {
    EXPECT_EQ(DesktopUrlFor("market://search?q=pub:Tollvard"),
              "https://play.google.com/store/search?q=pub:Tollvard");
    EXPECT_EQ(DesktopUrlFor("market://details?id=com.example"),
              "https://play.google.com/store/apps/details?id=com.example");
    EXPECT_EQ(DesktopUrlFor("https://example.com"), "https://example.com");
}

TEST(Activity, KnownCallsReachTheBackendAndUnknownOnesAreRefused) {
    test::Harness h;
    // A known call succeeds even with no backend set; it only leaves a log line.
    EXPECT_TRUE(CallActivity("moveTaskToBack"));
    EXPECT_TRUE(h.log().Contains("activity call moveTaskToBack: no Android activity on the desktop"));
    struct Backend : ActivityBackend {
        std::vector<std::string> calls;
        void Call(std::string_view m) override { calls.emplace_back(m); }
    } backend;
    SetActivityBackend(&backend);
    EXPECT_TRUE(CallActivity("finish"));
    // An unknown name is refused before the backend sees it, so calls holds only "finish".
    EXPECT_FALSE(CallActivity("startActivity"));
    // The backend is a local passed by pointer, so it is taken out before it goes out of scope.
    SetActivityBackend(nullptr);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"finish"}));
    EXPECT_EQ(h.log().CountContaining("\"startActivity\" is not one of"), 1);
}

}  // namespace
