// The cup: a drink as layers of drink ids over bands of whole percents, drawn as meshes, filled one
// percent at a time and read back one id set per percent for scoring.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

#include <memory>
#include <vector>

// A shared list of drink ids. Layers keep the list handed to them instead of copying it, so the list
// lives as long as any layer (or caller) still holds it.
using IdList = std::vector<int>;
using IdListPtr = std::shared_ptr<IdList>;

// CoffeeController: one cup (the target or the player's). Draws each layer as a copy of meshTemplate
// under parentView, moves the liquid surface and raises finishGame when a pour fills the cup.
// Ownership: owns its layer list and the layer meshes it creates (children of parentView, destroyed by
// Clear); every scene reference below is borrowed from the scene (Ref reads none once destroyed).
class CoffeeController : public engine::Component {
public:
    // The drinks poured together over [startPercent, endPercent) of the cup's height.
    // Ownership: shares its id list with whoever handed it over (and with its copies).
    class CoffeeLayer {
    public:
        IdListPtr ids;
        int startPercent = 0;
        int endPercent = 0;

        // Keeps the given list itself (a null list is read as an empty one).
        CoffeeLayer(IdListPtr _ids, int _startPercent, int _endPercent);
        // Copies both bounds and shares the other layer's id list.
        CoffeeLayer(const CoffeeLayer& _other) = default;
        CoffeeLayer& operator=(const CoffeeLayer& _other) = default;

        int GetPercents() const { return endPercent - startPercent; }
        const IdList& Ids() const;
    };

    // --- scene fields ---
    engine::Ref<engine::GameObject> parentView;
    engine::Ref<engine::GameObject> meshTemplate;
    std::shared_ptr<engine::Shader> shaderOneColor;
    std::shared_ptr<engine::Shader> shaderTwoColor;
    engine::Vec3 offset{0, 0, 0};
    float height = 1.0f;
    engine::Ref<engine::GameObject> topPlane;
    std::shared_ptr<engine::Shader> shaderTopOneColor;
    std::shared_ptr<engine::Shader> shaderTopTwoColor;
    float animationTime = 0.5f;
    std::vector<engine::Ref<engine::MeshRenderer>> hidenSidesCup;
    std::shared_ptr<engine::Material> transparentMaterial;
    std::shared_ptr<engine::Material> normalMaterial;

    // --- run-time state ---
    engine::Signal<> finishGame;
    engine::Ref<engine::MeshRenderer> topPlaneRenderer;
    engine::Ref<engine::MeshRenderer> lastMeshRenderer;
    int lastCountIngredients = 0;

    const std::vector<CoffeeLayer>& CoffeeLayers() const { return coffeeLayers; }
    std::vector<CoffeeLayer>& CoffeeLayers() { return coffeeLayers; }
    void SetCoffeeLayers(std::vector<CoffeeLayer> _layers) { coffeeLayers = std::move(_layers); }

    void AddPercent(const IdListPtr& _ids);
    void AddPercents(const IdListPtr& _ids, int _countPercents);
    void AddLayer(const CoffeeLayer& _layer);
    void UpdateTopPlane(int _percent);
    void CreateCoffee(const std::vector<CoffeeLayer>& _layers);
    // One id list per filled percent: first one per layer, then the rest of each layer.
    std::vector<IdListPtr> GetCoffeeValues() const;
    void Clear();

    void ShowHidenSides();
    void HideSides();
    void ShowViewFrontSideCup();
    void HideViewFrontSideCup();

protected:
    void Start() override;

private:
    // The catalogue texture of a drink id, or none (with a log line) for an id outside the catalogue.
    std::shared_ptr<engine::Texture> DrinkTexture(int _id) const;
    // The renderer of the front side of the current cup design, when the shop provides one.
    engine::MeshRenderer* FrontSideRenderer() const;

    std::vector<CoffeeLayer> coffeeLayers;
    // Alpha driven by the side fade tween; bound to this component so it never outlives it.
    float sidesAlpha = 0;
    float frontAlpha = 0;
};
