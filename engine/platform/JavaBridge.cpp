/*
 * Turns calls meant for Java into event-trace records and holds the one process-wide bridge that
 * callers reach through Current(). Each tracing method passes its arguments through Trace, which
 * uses the same JSON conversion as Describe, so traces and logs agree on how an argument looks.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/EventTrace.h"

namespace engine {
namespace {

std::unique_ptr<JavaBridge>& Installed() {
    static std::unique_ptr<JavaBridge> bridge = std::make_unique<TracingJavaBridge>();
    return bridge;
}

nlohmann::json ArgsJson(const JavaArgs& args) {
    nlohmann::json out = nlohmann::json::array();
    for (const JavaArg& arg : args) {
        std::visit(
            [&out](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // An object is wrapped so that its handle can't be mistaken for a number:
                // JavaObject 7 becomes {"object": 7}, while an int 7 stays 7.
                if constexpr (std::is_same_v<V, JavaObject>) {
                    out.push_back(nlohmann::json{{"object", v.id}});
                } else {
                    out.push_back(v);
                }
            },
            arg);
    }
    return out;
}

}  // namespace

JavaBridge& JavaBridge::Current() { return *Installed(); }

std::unique_ptr<JavaBridge> JavaBridge::Install(std::unique_ptr<JavaBridge> bridge) {
    // Keeps the slot filled, because Current() dereferences it without a check.
    if (!bridge) bridge = std::make_unique<TracingJavaBridge>();
    // After the swap the parameter holds the previous bridge, which passes to the caller with its
    // ownership.
    std::swap(Installed(), bridge);
    return bridge;
}

std::string JavaBridge::Describe(const JavaArgs& args) { return ArgsJson(args).dump(); }

void TracingJavaBridge::Trace(std::string_view call, const std::string& name, const JavaArgs& args) {
    EventTrace::Emit("vibrate", [&](nlohmann::json& j) {
        j["call"] = call;
        j["method"] = name;
        j["args"] = ArgsJson(args);
    });
}

JavaClass TracingJavaBridge::OpenClass(const std::string& className) {
    Trace("open", className, {});
    // Classes and objects draw from one counter, so a first class gets 1 and an object fetched
    // next gets 2.
    return JavaClass{nextHandle_++};
}

void TracingJavaBridge::ReleaseClass(JavaClass cls) {
    // JavaArg has no class alternative, so the class id travels as an object.
    Trace("release", "", {JavaObject{cls.id}});
}

JavaObject TracingJavaBridge::GetStaticObjectField(JavaClass, const std::string& field) {
    Trace("field", field, {});
    return JavaObject{nextHandle_++};
}

JavaObject TracingJavaBridge::CallStaticObjectMethod(JavaClass, const std::string& method, const JavaArgs& args) {
    Trace("static", method, args);
    return JavaObject{nextHandle_++};
}

void TracingJavaBridge::CallVoidMethod(JavaObject, const std::string& method, const JavaArgs& args) {
    Trace("method", method, args);
}

bool TracingJavaBridge::CallBoolMethod(JavaObject, const std::string& method, const JavaArgs& args) {
    Trace("method", method, args);
    return false;
}

}  // namespace engine
