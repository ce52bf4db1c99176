// Cameras: projection, screen/world mapping, and the main camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/Ray.h"

#include <vector>

namespace engine {

// Camera: a view from its object's pose, looking along the object's forward (+Z) with its up (+Y)
// up and its right (+X) to the right of the picture. Owned by its object; the object's scale is
// ignored.
//
// Screen points are in pixels of engine::Screen, origin at the BOTTOM-LEFT corner of the screen,
// x to the right, y up; (width, height) is the top-right corner. (A frontend whose touches come
// with a top-left origin turns y into height - y.) The aspect ratio is Screen width / height.
//
// Matrices follow the OpenGL convention: ViewMatrix() maps the world into a view space that looks
// down -Z (it mirrors z, see the winding note in Mesh.h), ProjectionMatrix() maps that to clip space
// with depth -1..1.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees (perspective)
    // The narrowest shape (width / height) the view is framed for; 0: none. On a narrower screen the
    // vertical field of view (or, orthographic, the view's height) grows so that the width seen at
    // this shape is kept: a picture framed for it shows whole, with more above and below it. On a
    // wider screen fieldOfView holds and more shows at the sides.
    float minAspect = 0.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)
    Color backgroundColor = Color::FromHex(0x314D79);
    // Cameras draw in increasing depth.
    int depth = 0;
    // Marks the main camera (the well-known engines' "MainCamera" tag).
    bool isMain = false;

    // The first active and enabled camera with isMain set, else the first active and enabled camera
    // (in the order they became enabled); nullptr when none, or when there is no engine.
    static Camera* main();
    // Every active and enabled camera, in the order they became enabled.
    static std::vector<Camera*> allCameras();

    float aspect() const;
    // The vertical field of view in force on the current screen (fieldOfView widened by minAspect).
    float effectiveFieldOfView() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // The ray from the near plane through the pixel, in world space (unit direction).
    Ray ScreenPointToRay(const Vec2& pixel) const;
    // x, y: the pixel the point shows at; z: its depth, the distance in front of the camera along
    // its forward axis (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The inverse of WorldToScreenPoint: the world point at that pixel and depth.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // Viewport points: (0,0) bottom-left to (1,1) top-right.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;

    std::string TypeName() const override { return "Camera"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-local point (x right, y up, z forward) at viewport (-1..1) position and depth z.
    Vec3 LocalAt(const Vec2& ndc, float z) const;
};

// CameraRegistry: the enabled cameras, in enabling order. An engine system kept by the cameras; it
// borrows them.
class CameraRegistry : public EngineSystem {
public:
    void Add(Camera& camera);
    void Remove(const Camera& camera);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    void OnObjectDestroyed(const Object& object) override;

private:
    std::vector<Camera*> cameras_;
};

}  // namespace engine
