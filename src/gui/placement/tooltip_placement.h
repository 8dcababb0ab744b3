// Where a floating item tooltip goes: an ordered list of directives with weights. Generators add candidate
// rectangles (the tooltip's outer rectangle beside the edges of named dialogs or of one element, or around a
// point), scorers lower the candidates' scores (overlap with other windows, parts off screen, distance), and
// the first candidate with the highest score wins. Everything is compared as outer rectangles: an element's
// absolute rectangle grown by the skin's window padding. Named directives find their elements again at every
// run, so they follow dialogs that open, close or move. Pure geometry over the GUI element tree.
#pragma once

#include <irrString.h>
#include <position2d.h>
#include <rect.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace irr::gui
{
class IGUIElement;
}

namespace itemtooltip
{

using irr::core::position2di;
using irr::core::recti;

// The point that stands for the mouse position at the time of the run.
inline const position2di AtMouseCursor{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

struct PlacementCandidate
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    double score = 0;
};
using Candidates = std::vector<PlacementCandidate>;

// The skin's window padding (its configuration order: top, left, bottom, right).
struct Padding
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

// What a run reads of the GUI: the root, the mouse, the padding, an element's name (empty for elements that
// are not the toolkit's own) and a dialog's top element by name (instance 1; null when not built).
struct PlacementContext
{
    irr::gui::IGUIElement* root = nullptr;
    position2di mouse{0, 0};
    Padding padding;
    std::function<std::string(const irr::gui::IGUIElement&)> nameOf;
    std::function<irr::gui::IGUIElement*(const std::string&)> dialogNamed;

    recti Outer(const irr::gui::IGUIElement& element) const;
};

// The candidate of outer size w x h beside an edge (0 above, 1 right, 2 below, 3 left) of an outer
// rectangle, slid along it by the fraction (0 start, 0.5 centred, 1 end) and kept gap pixels away.
PlacementCandidate EdgeCandidate(int32_t edge, float fraction, const recti& outer, int32_t w, int32_t h, int32_t gap);

class PositioningDirective
{
public:
    virtual ~PositioningDirective() = default;
    virtual std::unique_ptr<PositioningDirective> Clone() const = 0;
    // Generators append candidates with score 0; the tooltip is the window being placed.
    virtual void AddCandidates(Candidates& candidates, int32_t outerWidth, int32_t outerHeight,
                               const PlacementContext& context, const irr::gui::IGUIElement* tooltip)
    {
        (void)candidates, (void)outerWidth, (void)outerHeight, (void)context, (void)tooltip;
    }
    // Scorers lower scores; a null tooltip is allowed.
    virtual void ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                                 const irr::gui::IGUIElement* tooltip)
    {
        (void)weight, (void)candidates, (void)context, (void)tooltip;
    }
    // Generators always carry the weight 1.0 in a list.
    virtual bool Generator() const { return false; }
};

// A directive about elements: one given element, or those whose names contain a name (searched from the
// root, up to three levels deep) or the dialog of that name.
class ElementDirective : public PositioningDirective
{
public:
    // On one element (none: no element).
    explicit ElementDirective(irr::gui::IGUIElement* element);
    // By name, searched with the depth (above 0), or the dialog of that name (0).
    ElementDirective(std::wstring name, int32_t depth);

    const std::vector<irr::gui::IGUIElement*>& Elements() const { return elements_; }

protected:
    void ResolveElements(const PlacementContext& context);

private:
    void CollectByName(const PlacementContext& context, const irr::gui::IGUIElement& element,
                       const std::string& name, int32_t depth);

    std::wstring name_;
    std::vector<irr::gui::IGUIElement*> elements_;
    irr::gui::IGUIElement* searchRoot_ = nullptr;
    int32_t searchDepth_ = 0;
};

template <class Derived, class Base> class DirectiveOf : public Base
{
public:
    using Base::Base;
    std::unique_ptr<PositioningDirective> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// Twelve candidates per visible element: each edge in turn, at its start, centre and end.
class AddEdgeRects final : public DirectiveOf<AddEdgeRects, ElementDirective>
{
public:
    AddEdgeRects(std::wstring name, int32_t gap, int32_t depth = 1) : DirectiveOf(std::move(name), depth), gap_(gap) {}
    AddEdgeRects(irr::gui::IGUIElement* element, int32_t gap) : DirectiveOf(element), gap_(gap) {}
    bool Generator() const override { return true; }
    void AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                       const irr::gui::IGUIElement* tooltip) override;

private:
    int32_t gap_;
};

// Beside the edge of each element (visible or not) closest to the point: four when the point lies within.
class AddClosestEdgeRects final : public DirectiveOf<AddClosestEdgeRects, ElementDirective>
{
public:
    AddClosestEdgeRects(std::wstring name, position2di point, int32_t gap, int32_t depth = 1)
        : DirectiveOf(std::move(name), depth), point_(point), gap_(gap)
    {
    }
    AddClosestEdgeRects(irr::gui::IGUIElement* element, position2di point, int32_t gap)
        : DirectiveOf(element), point_(point), gap_(gap)
    {
    }
    bool Generator() const override { return true; }
    void AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                       const irr::gui::IGUIElement* tooltip) override;

private:
    position2di point_;
    int32_t gap_;
};

// One candidate on the right (or left) edge of each visible element, near its top, always with gap 4.
class AddEdgeRectsSide final : public DirectiveOf<AddEdgeRectsSide, ElementDirective>
{
public:
    AddEdgeRectsSide(bool right, std::wstring name, int32_t depth, int32_t gap)
        : DirectiveOf(std::move(name), depth), right_(right), gap_(gap)
    {
    }
    AddEdgeRectsSide(bool right, irr::gui::IGUIElement* element, int32_t gap)
        : DirectiveOf(element), right_(right), gap_(gap)
    {
    }
    bool Generator() const override { return true; }
    void AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                       const irr::gui::IGUIElement* tooltip) override;

private:
    bool right_;
    // Kept as given; the candidates always use 4.
    int32_t gap_;
};
inline AddEdgeRectsSide AddEdgeRectsRight(std::wstring name, int32_t depth, int32_t gap)
{
    return AddEdgeRectsSide(true, std::move(name), depth, gap);
}
inline AddEdgeRectsSide AddEdgeRectsLeft(std::wstring name, int32_t depth, int32_t gap)
{
    return AddEdgeRectsSide(false, std::move(name), depth, gap);
}
inline AddEdgeRectsSide AddEdgeRectsRight(irr::gui::IGUIElement* element, int32_t gap)
{
    return AddEdgeRectsSide(true, element, gap);
}
inline AddEdgeRectsSide AddEdgeRectsLeft(irr::gui::IGUIElement* element, int32_t gap)
{
    return AddEdgeRectsSide(false, element, gap);
}

// count rectangles touching the circle of the radius around the point.
class AddPointsAround final : public DirectiveOf<AddPointsAround, ElementDirective>
{
public:
    AddPointsAround(position2di point, int32_t radius, int32_t count)
        : DirectiveOf(nullptr), point_(point), radius_(radius), count_(count)
    {
    }
    bool Generator() const override { return true; }
    void AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                       const irr::gui::IGUIElement* tooltip) override;

private:
    position2di point_;
    int32_t radius_;
    int32_t count_;
};

// Lowers each candidate by sqrt(overlap area) x weight for every visible element other than the tooltip.
class AvoidOverlapWith final : public DirectiveOf<AvoidOverlapWith, ElementDirective>
{
public:
    explicit AvoidOverlapWith(std::wstring name) : DirectiveOf(std::move(name), 1) {}
    explicit AvoidOverlapWith(irr::gui::IGUIElement* element) : DirectiveOf(element) {}
    void ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                         const irr::gui::IGUIElement* tooltip) override;
};

// Lowers each candidate by sqrt(its area outside the element) x weight; with no element given, the root.
class AvoidNotWithin final : public DirectiveOf<AvoidNotWithin, ElementDirective>
{
public:
    AvoidNotWithin() : DirectiveOf(nullptr), onRoot_(true) {}
    explicit AvoidNotWithin(irr::gui::IGUIElement* element) : DirectiveOf(element) {}
    void ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                         const irr::gui::IGUIElement* tooltip) override;

private:
    bool onRoot_ = false;
};

// Lowers each candidate by its distance to the nearest centre of the visible elements x weight. Built on a
// point alone it has no element centre and changes nothing.
class PreferCloseTo final : public DirectiveOf<PreferCloseTo, ElementDirective>
{
public:
    explicit PreferCloseTo(std::wstring name) : DirectiveOf(std::move(name), 1) {}
    explicit PreferCloseTo(irr::gui::IGUIElement* element) : DirectiveOf(element) {}
    explicit PreferCloseTo(position2di point) : DirectiveOf(nullptr), point_(point) {}
    void ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                         const irr::gui::IGUIElement* tooltip) override;

private:
    position2di point_{0, 0};
};

// A tooltip's placement list: the directives it owns with their weights, in order.
class PlacementList
{
public:
    // Appends a copy of the directive; generators always carry 1.0.
    void Add(const PositioningDirective& directive, double weight = 1.0);
    void Clear() { directives_.clear(); }
    size_t Size() const { return directives_.size(); }

    // The run for a content size: the tooltip's new rectangle (content, inside the padding). Without any
    // candidate the outer top-left corner goes to the root's centre.
    recti Place(int32_t width, int32_t height, const PlacementContext& context,
                const irr::gui::IGUIElement* tooltip);
    // The candidates of the last run with their scores, in generation order.
    const Candidates& LastCandidates() const { return last_; }

private:
    std::vector<std::pair<std::unique_ptr<PositioningDirective>, double>> directives_;
    Candidates last_;
};

} // namespace itemtooltip
