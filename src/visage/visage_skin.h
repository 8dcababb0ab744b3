// Visage skins: the paint job the server puts on a space object on top of its visage. A skin swaps
// texture, glow or model file names, tints a ship with three more textures and colours, or shows another
// cached visage in place of the object's own. The builders ask the object's skin whenever they resolve a
// file name; the object asks it whenever it takes a new visage. The station windows list the same records
// with a display name and a price. Main thread only.
#pragma once

#include "model/objects/validation.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BufIn;
class BufOut;
class SpaceObject;
class Visage;

class VisageSkin : public Validation
{
public:
    // The numbers the skin messages carry.
    enum Type : int32_t
    {
        kReplaceTexture = 1,
        kReplaceModel = 2,
        kReplaceVisage = 3,
        kTintTexture = 4,
    };

    // A new skin of the type with its defaults and the name, owned by the caller; null for another type.
    static VisageSkin* Create(const std::string& skinName, int32_t skinType);

    ~VisageSkin() override = default;

    virtual int32_t SkinType() const = 0;
    // The record after the name and type the messages put in front of it.
    virtual void Serialize(BufOut& out) const = 0;
    virtual void Unserialize(BufIn& in) = 0;
    virtual std::string DisplayName() const = 0;
    virtual std::string SkinName() const = 0;
    // Rewrite a file name in place; other skins leave it alone.
    virtual void RewriteGlowTexture(std::string&) const {}
    virtual void RewriteTexture(std::string&) const {}
    virtual void RewriteModel(std::string&) const {}
    // The object is about to store visage (which may be null); the skin may put another in its place.
    // When it does, the caller is given a share of the new one and keeps its share of the old.
    virtual void SubstituteVisage(Visage*& /*visage*/, SpaceObject& /*object*/) const {}
    virtual std::string TintTexture(int32_t /*number*/) const { return {}; }
    virtual uint32_t TintColour(int32_t /*number*/) const { return 0; }
    virtual bool IsTint() const { return false; }
    virtual int64_t Price() const = 0;
    // The object has just lost this skin, or just taken it.
    virtual void OnRemove(SpaceObject& /*object*/) {}
    virtual void OnApply(SpaceObject& /*object*/) {}
};

// What every skin holds.
class VisageSkinInternal : public VisageSkin
{
public:
    explicit VisageSkinInternal(std::string skinName) : skinName(std::move(skinName)) {}

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    std::string DisplayName() const override { return displayName; }
    std::string SkinName() const override { return skinName; }
    int64_t Price() const override { return price; }

    std::string displayName;
    std::string skinName;
    int64_t price = 99;
};

class VisageSkinReplaceTexture : public VisageSkinInternal
{
public:
    using VisageSkinInternal::VisageSkinInternal;

    int32_t SkinType() const override { return kReplaceTexture; }
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    void RewriteGlowTexture(std::string& name) const override;
    void RewriteTexture(std::string& name) const override;

    // File names to replace; empty: any.
    std::vector<std::string> textureMatches;
    std::vector<std::string> glowMatches;
    std::string textureReplacement;
    // "-1" (or "inherit") with no matches: names stay.
    std::string glowReplacement = "-1";
};

class VisageSkinTintTexture : public VisageSkinReplaceTexture
{
public:
    using VisageSkinReplaceTexture::VisageSkinReplaceTexture;

    int32_t SkinType() const override { return kTintTexture; }
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    // Numbers 1 to 3: the tint texture and colour; any other number: the texture replacement and 0.
    std::string TintTexture(int32_t number) const override;
    uint32_t TintColour(int32_t number) const override;
    bool IsTint() const override { return true; }

    std::array<std::string, 3> tintTextures{"UNDEFINED", "UNDEFINED", "UNDEFINED"};
    // ARGB.
    std::array<uint32_t, 3> tintColours{};
};

class VisageSkinReplaceModel : public VisageSkinInternal
{
public:
    using VisageSkinInternal::VisageSkinInternal;

    int32_t SkinType() const override { return kReplaceModel; }
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    void RewriteModel(std::string& name) const override;

    std::vector<std::string> modelMatches;
    std::string modelReplacement;
};

// Shows the cached visage of visageId in place of the object's own. The object keeps a share of the visage
// it replaced until the skin goes, so the skin's removal can put it back even when it was the object's
// own (id 0) visage.
class VisageSkinReplaceVisage : public VisageSkinInternal
{
public:
    using VisageSkinInternal::VisageSkinInternal;

    int32_t SkinType() const override { return kReplaceVisage; }
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    void SubstituteVisage(Visage*& visage, SpaceObject& object) const override;
    void OnRemove(SpaceObject& object) override;
    void OnApply(SpaceObject& object) override;

    // 0: never substitutes.
    int32_t visageId = 0;
};

// A name rewritten by a match list and a replacement: with matches, the first entry equal to the name's
// file part (after the last '/') has that part replaced; without, the name becomes the replacement unless
// it is "-1" or "inherit".
void RewriteSkinName(std::string& name, const std::vector<std::string>& matches, const std::string& replacement);

// The visage id a preview shows for a visage id under the skin: a replace-visage skin's own id in place
// of a non-zero one; other skins (and a replace-visage skin with id 0) leave the id.
int32_t SkinnedVisageId(const VisageSkin& skin, int32_t visageId);

// Fills the model's skin services (deleting skins, what they do as objects take, lose and re-visage them).
void InstallVisageSkinServices();
