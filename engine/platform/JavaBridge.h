// The bridge to the Android runtime's Java classes: open a class, read a static field, call static
// and instance methods with typed arguments. The platform installs its implementation; headless (and
// by default) a tracing bridge stands in that reaches no Java at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// A handle on a Java class or object given out by the bridge; id 0 is none (Java's null).
struct JavaClass {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaClass&) const = default;
};
struct JavaObject {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaObject&) const = default;
};

// One argument of a Java call, typed as the Java signature wants it: an object, a boolean, an int
// (32 bits), a long (64 bits), a long[] or an int[].
using JavaArg = std::variant<JavaObject, bool, std::int32_t, std::int64_t, std::vector<std::int64_t>, std::vector<std::int32_t>>;
using JavaArgs = std::vector<JavaArg>;

// The fully qualified name of the player class whose static field "currentActivity" holds the app's
// current activity.
inline constexpr std::string_view kJavaPlayerClass = "org.cafe.engine.CafePlayerActivity";

// JavaBridge: the abstract bridge. Every call is synchronous, main thread only. A failing call throws
// (std::runtime_error or a subclass); nothing is caught here.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    virtual JavaClass OpenClass(const std::string& className) = 0;
    virtual void ReleaseClass(JavaClass cls) = 0;
    virtual JavaObject GetStaticObjectField(JavaClass cls, const std::string& field) = 0;
    virtual JavaObject CallStaticObjectMethod(JavaClass cls, const std::string& method, const JavaArgs& args) = 0;
    virtual void CallVoidMethod(JavaObject target, const std::string& method, const JavaArgs& args) = 0;
    virtual bool CallBoolMethod(JavaObject target, const std::string& method, const JavaArgs& args) = 0;

    // The installed bridge (the tracing bridge until something else is installed).
    static JavaBridge& Current();
    // Installs `bridge` (nullptr: a fresh tracing bridge) and returns the one it replaces, so a test
    // or a frontend can put it back.
    static std::unique_ptr<JavaBridge> Install(std::unique_ptr<JavaBridge> bridge);

    // The arguments as JSON (objects as {"object": id}, arrays as arrays), for traces and logs.
    static std::string Describe(const JavaArgs& args);
};

// TracingJavaBridge: reaches no Java. Each call writes one event-trace record of type "vibrate" with
// "call" (open, release, field, static, method), "method" (the class, field or method name) and
// "args"; classes and objects get increasing non-zero handles; every boolean method answers false.
class TracingJavaBridge : public JavaBridge {
public:
    JavaClass OpenClass(const std::string& className) override;
    void ReleaseClass(JavaClass cls) override;
    JavaObject GetStaticObjectField(JavaClass cls, const std::string& field) override;
    JavaObject CallStaticObjectMethod(JavaClass cls, const std::string& method, const JavaArgs& args) override;
    void CallVoidMethod(JavaObject target, const std::string& method, const JavaArgs& args) override;
    bool CallBoolMethod(JavaObject target, const std::string& method, const JavaArgs& args) override;

protected:
    static void Trace(std::string_view call, const std::string& name, const JavaArgs& args);

private:
    std::uint64_t nextHandle_ = 1;
};

}  // namespace engine
