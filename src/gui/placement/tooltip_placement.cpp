/*
 * Turns an ordered list of directives into a rectangle for a floating tooltip, working in padded
 * outer rectangles until the padding is taken off the winner. A run first lets the generators
 * append candidates to one shared list, then lets the scorers subtract penalties from it, so a
 * penalty reaches candidates from generators listed after it too. Directives that work on elements
 * must refresh their element list from the run's context before reading it. The order of
 * generation matters to the end, because equal scores go to the candidate added first.
 */
#include "gui/placement/tooltip_placement.h"

#include <IGUIElement.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace itemtooltip
{

namespace
{

// Both ends are included. Elements of other kinds are not matched by name, but the search still
// descends through them.
constexpr int32_t kToolkitKindFirst = 100;
constexpr int32_t kToolkitKindLast = 147;
// Replaces the constructor's depth at the first search, so a directive built with depth 1 searches
// three levels. The given depth only chooses between the search (above 0) and the dialog lookup.
constexpr int32_t kFirstSearchDepth = 3;
constexpr int32_t kSideGap = 4;
// Puts the reference point far enough sideways that the left or right edge normally comes out as
// the closest.
constexpr int32_t kSideReach = 300;

// A float converted to i32 after truncation, held within the type's range.
int32_t TruncatedToInt(float value)
{
    // Only NaN differs from itself; it has to be caught here because the clamp below would let it
    // through.
    if (!(value == value))
        return 0;
    constexpr float kLow = -2147483648.0f;
    // Converting a float outside the i32 range is undefined, and INT32_MAX itself would round up
    // to 2^31 as a float, one past the range.
    constexpr float kHigh = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::trunc(std::clamp(value, kLow, kHigh)));
}

int64_t Area(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // An empty or inverted rectangle counts as 0. OverlapArea relies on this, as the intersection
    // of two separate rectangles comes out inverted.
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

int64_t OverlapArea(const PlacementCandidate& c, const recti& r)
{
    // Rectangles that merely touch give 0. A candidate 0..100 by 0..50 against 60..200 by 20..80
    // shares 40 x 30 = 1200.
    return Area(std::max<int64_t>(c.left, r.UpperLeftCorner.X), std::max<int64_t>(c.top, r.UpperLeftCorner.Y),
                std::min<int64_t>(c.right, r.LowerRightCorner.X), std::min<int64_t>(c.bottom, r.LowerRightCorner.Y));
}

position2di Resolved(position2di point, const PlacementContext& context)
{
    // Decided at every run, so a directive built with AtMouseCursor follows the mouse instead of
    // keeping an old position.
    return point == AtMouseCursor ? context.mouse : point;
}

bool Visible(const irr::gui::IGUIElement* element)
{
    return element != nullptr && element->isVisible();
}

// The candidates beside the edge of the outer rectangle closest to the point (four when it lies within).
void AddClosestEdges(Candidates& candidates, const recti& outer, position2di point, int32_t w, int32_t h, int32_t gap)
{
    const int32_t width = outer.getWidth();
    const int32_t height = outer.getHeight();
    // The divisions below need a size other than zero; such an element adds no candidate.
    if (width == 0 || height == 0)
        return;
    // The point as fractions of the rectangle, so that wide and tall elements are judged alike.
    // For an outer rectangle 100..300 by 100..200 and the point (350, 250), fx is 1.25 and fy 1.5.
    // fy is further from 0.5, so the candidate goes below, with 1.25 as its slide, past the right
    // corner. A tie goes to the left or right edge.
    const float fx = static_cast<float>(point.X - outer.UpperLeftCorner.X) / static_cast<float>(width);
    const float fy = static_cast<float>(point.Y - outer.UpperLeftCorner.Y) / static_cast<float>(height);
    if (fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1)
    {
        // Left, right, above, below: with equal scores the left one wins.
        candidates.push_back(EdgeCandidate(3, fy, outer, w, h, gap));
        candidates.push_back(EdgeCandidate(1, fy, outer, w, h, gap));
        candidates.push_back(EdgeCandidate(0, fx, outer, w, h, gap));
        candidates.push_back(EdgeCandidate(2, fx, outer, w, h, gap));
    }
    else if (std::fabs(0.5f - fy) > std::fabs(0.5f - fx))
        candidates.push_back(EdgeCandidate(fy < 0.5f ? 0 : 2, fx, outer, w, h, gap));
    else
        candidates.push_back(EdgeCandidate(fx < 0.5f ? 3 : 1, fy, outer, w, h, gap));
}

} // namespace

recti PlacementContext::Outer(const irr::gui::IGUIElement& element) const
{
    const recti r = element.getAbsolutePosition();
    return recti(r.UpperLeftCorner.X - padding.left, r.UpperLeftCorner.Y - padding.top,
                 r.LowerRightCorner.X + padding.right, r.LowerRightCorner.Y + padding.bottom);
}

PlacementCandidate EdgeCandidate(int32_t edge, float fraction, const recti& outer, int32_t w, int32_t h, int32_t gap)
{
    // Widened to 64 bits so that the sums below cannot overflow before they are clamped.
    const int64_t left = outer.UpperLeftCorner.X;
    const int64_t top = outer.UpperLeftCorner.Y;
    const int64_t right = outer.LowerRightCorner.X;
    const int64_t bottom = outer.LowerRightCorner.Y;
    const bool horizontal = edge == 0 || edge == 2;
    const int64_t offset =
        TruncatedToInt(static_cast<float>(horizontal ? right - left - w : bottom - top - h) * fraction);
    // Far slides are held within the coordinate range.
    const auto make = [](int64_t l, int64_t t, int64_t r, int64_t b)
    {
        const auto held = [](int64_t v)
        { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        return PlacementCandidate{held(l), held(t), held(r), held(b)};
    };
    switch (edge)
    {
    case 0:
        return make(left + offset, top - gap - h, left + w + offset, top - gap);
    case 1:
        return make(right + gap, top + offset, right + gap + w, top + h + offset);
    case 2:
        return make(left + offset, bottom + gap, left + w + offset, bottom + gap + h);
    default:
        return make(left - gap - w, top + offset, left - gap, top + h + offset);
    }
}

// --- element directives -------------------------------------------------------------------------------------

ElementDirective::ElementDirective(irr::gui::IGUIElement* element)
{
    // The pointer is neither owned nor looked up again, so the element must outlive the directive
    // and its clones. Null leaves the list empty.
    if (element != nullptr)
        elements_.push_back(element);
}

ElementDirective::ElementDirective(std::wstring name, int32_t depth) : name_(std::move(name)), searchDepth_(depth) {}

void ElementDirective::ResolveElements(const PlacementContext& context)
{
    // Without a name the directive stands for the element given at construction, and its list must
    // stay as it is.
    if (name_.empty())
        return;
    std::string narrow;
    // Keeps only the low byte of each character, so names beyond Latin-1 fold together: U+0141 is
    // searched as "A".
    for (const wchar_t c : name_)
        narrow.push_back(static_cast<char>(c & 0xff));
    if (searchDepth_ > 0)
    {
        // The first root seen is kept for all later searches, even when a later context carries
        // another one, so it must outlive the directive. While the root is null, the next run
        // tries again.
        if (searchRoot_ == nullptr)
        {
            searchRoot_ = context.root;
            searchDepth_ = kFirstSearchDepth;
        }
        // Emptied first, so that repeated runs neither pile up duplicates nor keep elements that
        // are gone.
        elements_.clear();
        if (searchRoot_ != nullptr)
            CollectByName(context, *searchRoot_, narrow, searchDepth_);
        return;
    }
    elements_.clear();
    if (context.dialogNamed)
        if (irr::gui::IGUIElement* dialog = context.dialogNamed(narrow))
            elements_.push_back(dialog);
}

// Appends a parent before its descendants. Depth 1 covers the direct children only, and the
// starting element itself is never tested.
void ElementDirective::CollectByName(const PlacementContext& context, const irr::gui::IGUIElement& element,
                                     const std::string& name, int32_t depth)
{
    const auto& children = element.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        irr::gui::IGUIElement* child = children[i];
        const int32_t kind = static_cast<int32_t>(child->getType());
        // A match anywhere in the name is enough, so one search name can yield several elements.
        if (kind >= kToolkitKindFirst && kind <= kToolkitKindLast && context.nameOf &&
            context.nameOf(*child).find(name) != std::string::npos)
            elements_.push_back(child);
        if (depth > 1)
            CollectByName(context, *child, name, depth - 1);
    }
}

// --- generators ---------------------------------------------------------------------------------------------

void AddEdgeRects::AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                                 const irr::gui::IGUIElement*)
{
    ResolveElements(context);
    for (irr::gui::IGUIElement* element : Elements())
    {
        if (!Visible(element))
            continue;
        const recti outer = context.Outer(*element);
        // Start above the element comes first, so that position wins when nothing tells the
        // candidates apart.
        for (int32_t edge = 0; edge < 4; ++edge)
            for (const float fraction : {0.0f, 0.5f, 1.0f})
                candidates.push_back(EdgeCandidate(edge, fraction, outer, w, h, gap_));
    }
}

void AddClosestEdgeRects::AddCandidates(Candidates& candidates, int32_t w, int32_t h,
                                        const PlacementContext& context, const irr::gui::IGUIElement*)
{
    ResolveElements(context);
    const position2di point = Resolved(point_, context);
    for (irr::gui::IGUIElement* element : Elements())
        if (element != nullptr)
            AddClosestEdges(candidates, context.Outer(*element), point, w, h, gap_);
}

void AddEdgeRectsSide::AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                                     const irr::gui::IGUIElement*)
{
    ResolveElements(context);
    for (irr::gui::IGUIElement* element : Elements())
    {
        if (!Visible(element))
            continue;
        // The point comes from the plain rectangle, but its fractions are taken of the outer one.
        // The candidate therefore slides down by a share that depends on the top padding: with 20
        // of 200 pixels, fy is 0.1, and a tooltip 50 high moves (200 - 50) x 0.1 = 15.
        const recti plain = element->getAbsolutePosition();
        const position2di point(right_ ? plain.LowerRightCorner.X + kSideReach : plain.UpperLeftCorner.X - kSideReach,
                                plain.UpperLeftCorner.Y);
        AddClosestEdges(candidates, context.Outer(*element), point, w, h, kSideGap);
    }
}

void AddPointsAround::AddCandidates(Candidates& candidates, int32_t w, int32_t h, const PlacementContext& context,
                                    const irr::gui::IGUIElement*)
{
    // Also keeps the angle step from dividing by zero.
    if (count_ <= 0)
        return;
    const position2di point = Resolved(point_, context);
    for (int32_t k = 1; k <= count_; ++k)
    {
        // Starts one step in and ends on the full turn. With a count of 4 the order is right,
        // above, left, below.
        const float angle = static_cast<float>(k) * (6.2831855f / static_cast<float>(count_));
        const float sine = std::sin(angle);
        const float cosine = std::cos(angle);
        // The second term moves the box back by its whole width at sine -1, half at 0 and nothing
        // at 1, which keeps it outside the circle. For the point (200, 200), radius 20 and a box
        // of 100 x 40, the first of four spans 220..320 by 180..220.
        const int32_t left = point.X + TruncatedToInt(static_cast<float>(radius_) * sine -
                                                      (1 - sine) * static_cast<float>(w) * 0.5f);
        const int32_t top = point.Y + TruncatedToInt(static_cast<float>(radius_) * cosine -
                                                     (1 - cosine) * static_cast<float>(h) * 0.5f);
        candidates.push_back({left, top, left + w, top + h});
    }
}

// --- scorers -------------------------------------------------------------------------------------------------

void AvoidOverlapWith::ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                                       const irr::gui::IGUIElement* tooltip)
{
    if (tooltip == nullptr)
        return;
    ResolveElements(context);
    for (PlacementCandidate& candidate : candidates)
        for (irr::gui::IGUIElement* element : Elements())
        {
            // The tooltip may match the name itself, and its present place must not count against
            // candidates near it.
            if (!Visible(element) || element == tooltip)
                continue;
            // The root turns an area into a length, comparable with the pixel distances of
            // PreferCloseTo: an overlap of 1600 at weight 2 costs 80. Penalties of several
            // elements add up.
            if (const int64_t area = OverlapArea(candidate, context.Outer(*element)); area > 0)
                candidate.score -= std::sqrt(static_cast<double>(area)) * weight;
        }
}

void AvoidNotWithin::ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                                     const irr::gui::IGUIElement*)
{
    ResolveElements(context);
    // A copy, so that adding the root does not lengthen the directive's own list at every run.
    std::vector<irr::gui::IGUIElement*> elements = Elements();
    if (onRoot_ && context.root != nullptr)
        elements.push_back(context.root);
    for (PlacementCandidate& candidate : candidates)
        for (irr::gui::IGUIElement* element : elements)
        {
            // Hidden elements count here as well. A candidate 50 high that sticks out 20 pixels on
            // one side has 1000 outside and loses about 31.6 at weight 1.
            const int64_t outside = Area(candidate.left, candidate.top, candidate.right, candidate.bottom) -
                                    OverlapArea(candidate, context.Outer(*element));
            if (outside > 0)
                candidate.score -= std::sqrt(static_cast<double>(outside)) * weight;
        }
}

void PreferCloseTo::ScoreCandidates(double weight, Candidates& candidates, const PlacementContext& context,
                                    const irr::gui::IGUIElement*)
{
    ResolveElements(context);
    std::vector<position2di> centres;
    for (irr::gui::IGUIElement* element : Elements())
        if (Visible(element))
        {
            const recti r = element->getAbsolutePosition();
            centres.emplace_back((r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2,
                                 (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2);
        }
    // With no visible element there is no distance to measure, and the scores stay untouched.
    if (centres.empty())
        return;
    for (PlacementCandidate& candidate : candidates)
    {
        const int64_t x = (static_cast<int64_t>(candidate.left) + candidate.right) / 2;
        const int64_t y = (static_cast<int64_t>(candidate.top) + candidate.bottom) / 2;
        // Negative means no centre compared yet, since a squared distance cannot be below 0.
        int64_t nearest = -1;
        for (const position2di& centre : centres)
        {
            const int64_t dx = x - centre.X;
            const int64_t dy = y - centre.Y;
            const int64_t squared = dx * dx + dy * dy;
            if (nearest < 0 || squared < nearest)
                nearest = squared;
        }
        // Whole pixels only, so candidates less than a pixel apart can tie and fall back to
        // generation order: offsets of 2 and 2 give 2.83, counted as 2.
        const double distance = std::trunc(std::sqrt(static_cast<float>(nearest)));
        candidate.score -= distance * weight;
    }
}

// --- the list and the run -----------------------------------------------------------------------------------

void PlacementList::Add(const PositioningDirective& directive, double weight)
{
    // Cloned, so the caller may pass a temporary; a clone still points to the same GUI element.
    directives_.emplace_back(directive.Clone(), directive.Generator() ? 1.0 : weight);
}

recti PlacementList::Place(int32_t width, int32_t height, const PlacementContext& context,
                           const irr::gui::IGUIElement* tooltip)
{
    const Padding& pad = context.padding;
    const int32_t w = width + pad.left + pad.right;
    const int32_t h = height + pad.top + pad.bottom;
    last_.clear();
    last_.reserve(64);
    // All generators must finish before the scoring pass, or later candidates would escape the
    // penalties of earlier scorers.
    for (auto& [directive, weight] : directives_)
        directive->AddCandidates(last_, w, h, context, tooltip);
    // Guarantees one candidate, which front() below needs. For a root of 800 x 600 its outer
    // corner lies at (400, 300); without a root, at (0, 0).
    if (last_.empty())
    {
        const recti root = context.root != nullptr ? context.root->getAbsolutePosition() : recti();
        const int32_t x = (root.UpperLeftCorner.X + root.LowerRightCorner.X) / 2;
        const int32_t y = (root.UpperLeftCorner.Y + root.LowerRightCorner.Y) / 2;
        last_.push_back({x, y, x + w, y + h});
    }
    for (auto& [directive, weight] : directives_)
        directive->ScoreCandidates(weight, last_, context, tooltip);
    const PlacementCandidate* best = &last_.front();
    // Strictly greater, so the earliest of equal candidates stays.
    for (const PlacementCandidate& candidate : last_)
        if (candidate.score > best->score)
            best = &candidate;
    // Undoes the growth at the top: content 200 wide with 5 left and right was placed as 210, so a
    // winner at 50..260 returns 55..255.
    return recti(best->left + pad.left, best->top + pad.top, best->right - pad.right, best->bottom - pad.bottom);
}

} // namespace itemtooltip
