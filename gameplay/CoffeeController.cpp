/*
 * Turns a pour into stacked bands and draws them: AddPercent either stretches the top band or has
 * AddLayer start a new one, then moves the liquid surface and signals a full cup. AddLayer leaves
 * behind the renderer of the newest mesh and the number of its ids, which the next AddPercent and
 * UpdateTopPlane rely on, so a layer has to be added before the surface is updated. Start caches
 * the surface's renderer; until it has run, the surface moves but its material is left alone. The
 * cup's sides and front fade separately, through tweens that write into alpha members.
 */
#include "gameplay/CoffeeController.h"

#include "gameplay/GameManager.h"
#include "progression/shop/ShopManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace {

// Stands in for a null list, so that functions returning or binding a reference to an id list have
// something that outlives the call.
const IdList kNoIds;

engine::TweenSystem& Tweens() { return engine::Engine::Get().GetOrAddSystem<engine::TweenSystem>(); }

// The shop's front side of the cup design, whether the shop holds it as a Ref or a plain pointer;
// none while the shop does not offer one.
template <typename Shop>
engine::MeshFilter* FrontSideFilter(Shop* _shop) {
    // Works only inside a template: the branches not taken are dropped before they are compiled,
    // so a shop type without frontSideCup still builds.
    if constexpr (requires { _shop->frontSideCup; }) {
        if (!_shop) return nullptr;
        if constexpr (requires { _shop->frontSideCup.Get(); }) {
            return _shop->frontSideCup.Get();
        } else {
            return _shop->frontSideCup;
        }
    } else {
        return nullptr;
    }
}

// Scale and place a layer mesh over its band: the body has unit height, parentView spans -0.5..0.5.
void FitLayerMesh(engine::MeshRenderer& _renderer, int _startPercent, int _endPercent) {
    // For a band of 20 to 50, d is 30: the height becomes 0.3 and the centre (15 + 20) / 100 - 0.5
    // = -0.15, so the mesh spans -0.3 to 0.0, which is 20% to 50% of the cup.
    const int d = _endPercent - _startPercent;
    engine::Transform& t = _renderer.transform();
    t.SetLocalScale({1.0f, static_cast<float>(d) / 100.0f, 1.0f});
    t.SetLocalPosition({0.0f, (static_cast<float>(d) * 0.5f + static_cast<float>(_startPercent)) / 100.0f - 0.5f, 0.0f});
}

}  // namespace

CoffeeController::CoffeeLayer::CoffeeLayer(IdListPtr _ids, int _startPercent, int _endPercent)
    : ids(_ids ? std::move(_ids) : std::make_shared<IdList>()), startPercent(_startPercent), endPercent(_endPercent) {}

// The ids field is public and may be set to null after construction, hence the second check here.
const IdList& CoffeeController::CoffeeLayer::Ids() const { return ids ? *ids : kNoIds; }

void CoffeeController::Start() {
    if (engine::GameObject* plane = topPlane.Get()) topPlaneRenderer = plane->GetComponent<engine::MeshRenderer>();
}

// Pours one percent. On an empty cup the first call makes the band 0 to 1; the same ids again
// stretch it to 0 to 2, and different ids then open 2 to 3. A call on a cup whose top band ends at
// 100 returns at once, so finishGame is raised by the step that reaches 100 and not by later ones.
void CoffeeController::AddPercent(const IdListPtr& _ids) {
    const IdList& ids = _ids ? *_ids : kNoIds;
    if (!coffeeLayers.empty() && coffeeLayers.back().endPercent == 100) return;

    int percent = 0;
    if (!coffeeLayers.empty() && GameManager::EqualsLists(coffeeLayers.back().Ids(), ids)) {
        CoffeeLayer& top = coffeeLayers.back();
        ++top.endPercent;
        percent = top.endPercent;
        if (engine::MeshRenderer* r = lastMeshRenderer.Get()) {
            FitLayerMesh(*r, top.startPercent, top.endPercent);
            // Only the tiling follows the growth; _OffsetY depends on the band's start, which does
            // not move.
            if (auto m = r->material()) m->SetFloat("_TilingY", static_cast<float>(top.GetPercents()) / 100.0f);
        }
    } else {
        percent = coffeeLayers.empty() ? 1 : coffeeLayers.back().endPercent + 1;
        AddLayer(CoffeeLayer(_ids, percent - 1, percent));
    }

    UpdateTopPlane(percent);
    if (percent == 100 && finishGame.HasSubscribers()) finishGame.Raise();
}

void CoffeeController::AddPercents(const IdListPtr& _ids, int _countPercents) {
    for (int i = 0; i < _countPercents; ++i) AddPercent(_ids);
}

// Needs a live GameManager instance. A null result is passed on to the materials as the texture.
std::shared_ptr<engine::Texture> CoffeeController::DrinkTexture(int _id) const {
    const GameManager::LayerView* entry = GameManager::Instance()->FindLayer(_id);
    return entry ? entry->drinkIcon : nullptr;
}

// Records the layer even when nothing can be drawn, so the percents stay right without a mesh. The
// surface takes the new layer's look here, but its position changes only in UpdateTopPlane.
void CoffeeController::AddLayer(const CoffeeLayer& _layer) {
    coffeeLayers.push_back(_layer);

    engine::GameObject* parent = parentView.Get();
    engine::GameObject* templ = meshTemplate.Get();
    engine::MeshRenderer* renderer = nullptr;
    if (parent && templ) {
        engine::GameObject* copy = engine().Instantiate(*templ, parent);
        // Makes the copy visible even if the template itself is kept inactive in the scene.
        copy->SetActive(true);
        renderer = copy->GetComponent<engine::MeshRenderer>();
    } else {
        engine::Log::Warning("CoffeeController '{}': no parentView or meshTemplate, the layer is not drawn", Name());
    }

    const IdList& ids = _layer.Ids();
    std::shared_ptr<engine::Material> material = renderer ? renderer->material() : nullptr;
    engine::MeshRenderer* top = topPlane ? topPlaneRenderer.Get() : nullptr;
    std::shared_ptr<engine::Material> topMaterial = top ? top->material() : nullptr;
    // With no ids, or more than two, shaders and textures stay as they were.
    if (ids.size() == 2) {
        auto first = DrinkTexture(ids[0]);
        auto second = DrinkTexture(ids[1]);
        if (material) {
            material->SetShader(shaderTwoColor);
            material->SetTexture("_FirstTex", first);
            material->SetTexture("_SecondTex", second);
        }
        if (topMaterial) {
            topMaterial->SetShader(shaderTopTwoColor);
            topMaterial->SetTexture("_FirstTex", first);
            topMaterial->SetTexture("_SecondTex", second);
        }
    } else if (ids.size() == 1) {
        auto tex = DrinkTexture(ids[0]);
        if (material) {
            material->SetShader(shaderOneColor);
            material->SetMainTexture(tex);
        }
        if (topMaterial) {
            topMaterial->SetShader(shaderTopOneColor);
            topMaterial->SetMainTexture(tex);
        }
    }
    lastCountIngredients = static_cast<int>(ids.size());

    if (renderer) {
        FitLayerMesh(*renderer, _layer.startPercent, _layer.endPercent);
        if (material) {
            material->SetFloat("_TilingY", static_cast<float>(_layer.GetPercents()) / 100.0f);
            material->SetFloat("_OffsetY", static_cast<float>(_layer.startPercent) / 100.0f);
        }
    }
    // Stored even when null: otherwise the next AddPercent would stretch the mesh of the layer
    // below.
    lastMeshRenderer = renderer;
}

void CoffeeController::UpdateTopPlane(int _percent) {
    engine::GameObject* plane = topPlane.Get();
    if (!plane) return;
    if (!plane->activeSelf()) plane->SetActive(true);
    const float p = static_cast<float>(_percent) / 100.0f;
    // The surface sits 0.005 below the exact level: at 40 percent with height 1 it is 0.395 above
    // offset.
    plane->transform().SetLocalPosition(offset + engine::Vec3(0, 1, 0) * (p * height) + engine::Vec3(0, 1, 0) * -0.005f);
    engine::MeshRenderer* r = topPlaneRenderer.Get();
    std::shared_ptr<engine::Material> m = r ? r->material() : nullptr;
    if (!m) return;
    // The two shaders take the offset with opposite signs: at 40 percent it is 0.1 for two ids and
    // -0.1 for one. Other counts leave it unchanged.
    if (lastCountIngredients == 2) m->SetFloat("_Offset", 0.5f - p);
    else if (lastCountIngredients == 1) m->SetFloat("_Offset", p - 0.5f);
}

// Adds to the layers already there, without moving the surface or raising finishGame. The list
// must not be this cup's own coffeeLayers, which AddLayer grows during the loop.
void CoffeeController::CreateCoffee(const std::vector<CoffeeLayer>& _layers) {
    for (const CoffeeLayer& layer : _layers) AddLayer(layer);
}

// Bands of 30 and 70 percent give one entry for each, then 29 of the first and 69 of the second:
// 100 in all. A layer of zero percent still gives its one entry, which is why the count uses at
// least 1.
std::vector<IdListPtr> CoffeeController::GetCoffeeValues() const {
    size_t count = 0;
    for (const CoffeeLayer& layer : coffeeLayers) count += static_cast<size_t>(std::max(layer.GetPercents(), 1));
    std::vector<IdListPtr> values;
    values.reserve(count);  // one allocation for the cup's hundred entries
    for (const CoffeeLayer& layer : coffeeLayers) values.push_back(layer.ids);
    for (const CoffeeLayer& layer : coffeeLayers)
        for (int i = 0; i < layer.GetPercents() - 1; ++i) values.push_back(layer.ids);
    return values;
}

// Leaves lastMeshRenderer as it is; with no layers left, the next AddPercent goes through
// AddLayer, which replaces it.
void CoffeeController::Clear() {
    if (engine::GameObject* plane = topPlane.Get()) {
        plane->SetActive(false);
        plane->transform().SetLocalPosition(offset);
    }
    if (engine::GameObject* parent = parentView.Get()) {
        // Backwards: outside a frame Destroy is immediate and takes the child out of the list.
        for (int i = parent->childCount() - 1; i >= 0; --i) engine().Destroy(parent->GetChild(i));
    }
    coffeeLayers.clear();
}

void CoffeeController::ShowHidenSides() {
    sidesAlpha = 0;
    // The callback holds a Ref and checks it at each update, so a destroyed cup is skipped.
    engine::Ref<CoffeeController> self(this);
    Tweens()
        .To(&sidesAlpha, 1.0f, animationTime)
        .SetTarget(this)
        .OnUpdate([self] {
            if (CoffeeController* c = self.Get())
                for (const auto& side : c->hidenSidesCup)
                    if (engine::MeshRenderer* r = side.Get())
                        if (auto m = r->material()) m->SetFloat("_Alpha", c->sidesAlpha);
        });
}

void CoffeeController::HideSides() {
    for (const auto& side : hidenSidesCup)
        if (engine::MeshRenderer* r = side.Get())
            if (auto m = r->material()) m->SetFloat("_Alpha", 0.0f);
}

engine::MeshRenderer* CoffeeController::FrontSideRenderer() const {
    GameManager* gm = GameManager::Instance();
    engine::MeshFilter* filter = FrontSideFilter(gm->shopManager.Get());
    return filter ? filter->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
}

void CoffeeController::ShowViewFrontSideCup() {
    engine::MeshRenderer* front = FrontSideRenderer();
    if (!front) return;
    auto m = front->material();
    // Starts from the alpha now shown, so the fade does not jump; without a material it starts
    // from 0.
    frontAlpha = m ? m->GetColor("_BaseColor").a : 0.0f;
    engine::Ref<CoffeeController> self(this);
    engine::Ref<engine::MeshRenderer> frontRef(front);
    Tweens()
        .To(&frontAlpha, 1.0f, animationTime)
        .SetTarget(this)
        .OnUpdate([self, frontRef] {
            CoffeeController* c = self.Get();
            engine::MeshRenderer* r = frontRef.Get();
            if (!c || !r) return;
            if (auto mat = r->material()) mat->SetColor("_BaseColor", engine::Color(1, 1, 1, c->frontAlpha));
        })
        .OnComplete([self, frontRef] {
            // The swap waits for the end of the fade, since normalMaterial replaces the material
            // being faded.
            CoffeeController* c = self.Get();
            engine::MeshRenderer* r = frontRef.Get();
            if (c && r) r->SetMaterial(c->normalMaterial);
        });
}

void CoffeeController::HideViewFrontSideCup() {
    engine::MeshRenderer* front = FrontSideRenderer();
    if (!front) return;
    // The material goes on before its alpha is zeroed, so a later ShowViewFrontSideCup starts its
    // fade from 0.
    front->SetMaterial(transparentMaterial);
    if (transparentMaterial) transparentMaterial->SetColor("_BaseColor", engine::Color(1, 1, 1, 0));
}
