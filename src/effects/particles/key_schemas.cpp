/*
 * Keeps one key schema per particle kind, which ties one-byte codes to the names used for
 * parameters. DeclareKeySchemas fills the tables on its first call and hands the device to each of
 * them on every call; KindSchema then gives out pointers into the same static array. Parameter
 * records are built on these schemas, so the keys must be declared before a record looks up a
 * name. Codes are shared between kinds but their meaning is not, so a code is only understood
 * together with its kind.
 */
#include "effects/particles/key_schemas.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace particles
{
namespace
{
// Indexed by particle kind and fixed in size, so a pointer from KindSchema stays valid while the
// program runs.
std::array<decls::KeySchema, kParticleKindCount> schemas;
// A plain flag without a lock, so the calls that declare the schemas belong on one thread.
bool declared = false;

using Keys = std::initializer_list<std::pair<uint8_t, const char*>>;

// Declares the pairs in the order listed. A null name is allowed and gives a key that is reached
// by its code only. The names passed here are string literals, which last as long as the program.
void Declare(decls::KeySchema& schema, Keys keys)
{
    for (const auto& [code, name] : keys)
        schema.DeclareKey(code, name);
}

// The colour codes from first to last, without names.
void DeclareColours(decls::KeySchema& schema, uint8_t first, uint8_t last)
{
    // Counts in an int because a uint8_t counter could never pass a last code of 0xFF, and the
    // loop would not end.
    for (int code = first; code <= last; ++code)
        schema.DeclareKey(static_cast<uint8_t>(code));
}

// A value's width follows from its code alone, through KeyValueSize, and not from the schema. A
// new key must therefore take a code whose width suits its value; colours, for instance, sit from
// 0x90 on.
void DeclareAll()
{
    // The oil-fire thruster factory sets its defaults by these names. Renaming one here without
    // changing it there drops that default silently. There is no size key, which is why that
    // factory passes its size on as a quad scale.
    Declare(schemas[kOilFire], {{0x00, "enable_smoke"},
                                {0x90, "fire_color_0"},
                                {0x91, "fire_color_1"},
                                {0x92, "fire_color_2"},
                                {0x93, "fire_color_3"},
                                {0xB0, "fire_lifetime"},
                                {0xB1, "smoke_lifetime"},
                                {0x70, "speed"},
                                {0xC0, "horizontal_angle"},
                                {0xC1, "vertical_angle"},
                                {0xD0, "rotation_speed"}});

    // Speed and the two angles share their codes with oil fire, but 0x90 to 0x94 carry this kind's
    // own colours, the last of them for the glow. The flare-trail factory looks these names up
    // too.
    Declare(schemas[kFlareTrail], {{0x90, "trail_color_0"},
                                   {0x91, "trail_color_1"},
                                   {0x92, "trail_color_2"},
                                   {0x93, "trail_color_3"},
                                   {0x94, "glow_color"},
                                   {0x70, "speed"},
                                   {0xC0, "horizontal_angle"},
                                   {0xC1, "vertical_angle"},
                                   {0x20, "flare_sprite"},
                                   {0x21, "trail_sprite"}});

    decls::KeySchema& maelstrom = schemas[kMaelstrom];
    Declare(maelstrom, {{0xA0, "pulse_duration"},
                        {0xB0, "life"},
                        {0x10, "particle_quantity_multiplier"},
                        {0xD0, "rotation_speed"},
                        {0x30, "particle_size"},
                        {0xF0, "cloud_alpha"},
                        {0xF1, "shadow_alpha"},
                        {0x20, "cloud_sprite"},
                        {0x21, "shadow_sprite"}});
    // Sixteen colours without names, so they can be set by code but not found by name.
    DeclareColours(maelstrom, 0x90, 0x9F);
    // With the loop after it this adds two more blocks of sixteen unnamed keys. Together with the
    // colours that makes 48 beside the nine named ones. The int counter follows the same rule as
    // in DeclareColours.
    for (int code = 0x60; code <= 0x6F; ++code)
        maelstrom.DeclareKey(static_cast<uint8_t>(code));
    for (int code = 0x70; code <= 0x7F; ++code)
        maelstrom.DeclareKey(static_cast<uint8_t>(code));

    decls::KeySchema& growing = schemas[kGrowingSprite];
    DeclareColours(growing, 0x90, 0x93);
    // Life is at 0xA1 here but at 0xB0 for maelstrom, so a code must not be carried from one kind
    // to another on the strength of its name.
    Declare(growing, {{0xA0, "duration"},
                      {0xA1, "life"},
                      {0x20, "sprite"},
                      {0x21, "texture_atlas_columns"},
                      {0x22, "texture_atlas_rows"},
                      {0x30, "start_size_min"},
                      {0x31, "start_size_max"},
                      {0x32, "end_size_min"},
                      {0x33, "end_size_max"},
                      {0x10, "particle_count"},
                      {0x11, "emission_rate"},
                      {0xD0, "rotation_speed"},
                      {0xF0, "opacity"},
                      {0xE0, "texture"}});

    decls::KeySchema& tractor = schemas[kTractorBeam];
    DeclareColours(tractor, 0x90, 0x93);
    // The reverse also holds: 0x32 is the emission radius here and the smallest end size for the
    // growing sprite. Copying by code between records of different kinds would mix the two up.
    Declare(tractor, {{0x20, "sprite_index"},
                      {0x30, "min_particle_size"},
                      {0x31, "max_particle_size"},
                      {0x32, "emission_radius"},
                      {0x70, "shaft_speed"},
                      {0x71, "head_speed"},
                      {0xD0, "rotation_speed"},
                      {0xF0, "opacity"},
                      {0x50, "up_vector"},
                      {0x10, "particle_count"}});

    decls::KeySchema& shockwave = schemas[kShockwave];
    DeclareColours(shockwave, 0x90, 0x93);
    // 0xB0 has no name, so a lookup by name cannot find it, yet its code is part of the schema.
    Declare(shockwave, {{0x20, "sprite_index"},
                        {0x30, "min_particle_size"},
                        {0x31, "max_particle_size"},
                        {0x32, "emission_radius"},
                        {0xD0, "min_rotation_speed"},
                        {0xD1, "max_rotation_speed"},
                        {0x10, "particle_count"},
                        {0x11, "emission_rate"},
                        {0xB0, nullptr},
                        {0x80, "velocity"}});

    // The gradient colours count from 1 while their codes start at 0x90, so gradient_3 is 0x92.
    // The misc values start at 0xF4 with number 2, and 0xF3 is not declared for this kind.
    Declare(schemas[kAdvPlasma], {{0x00, "localspace"},
                                  {0x01, "scalesize"},
                                  {0x02, "scaleemission"},
                                  {0x30, "start_size_min"},
                                  {0x31, "start_size_max"},
                                  {0x32, "end_size_min"},
                                  {0x33, "end_size_max"},
                                  {0x90, "gradient_1"},
                                  {0x91, "gradient_2"},
                                  {0x92, "gradient_3"},
                                  {0x93, "gradient_4"},
                                  {0x94, "gradient_5"},
                                  {0x95, "gradient_6"},
                                  {0x96, "gradient_7"},
                                  {0x40, "position"},
                                  {0xE0, "texture"},
                                  {0x20, "sprite index"},
                                  {0x21, "texture_atlas_columns"},
                                  {0x22, "texture_atlas_rows"},
                                  {0x23, "visage_index"},
                                  {0x70, "inheritvelocity_min"},
                                  {0x71, "inheritvelocity_max"},
                                  {0x72, "random_speed_min"},
                                  {0x73, "random_speed_max"},
                                  {0x76, "random_speed_angle"},
                                  {0x77, "random_speed_angle_range"},
                                  {0x74, "sob_speed_min"},
                                  {0x75, "sob_speed_max"},
                                  {0xD0, "rotspeed_min"},
                                  {0xD1, "rotspeed_max"},
                                  {0xC0, "initial_angle_min"},
                                  {0xC1, "initial_angle_max"},
                                  {0xB0, "life_min"},
                                  {0xB1, "life_max"},
                                  {0xF0, "global_opacity"},
                                  {0xF1, "emitter_tank"},
                                  {0xF2, "emitter_reset"},
                                  {0x10, "particle_count"},
                                  {0x11, "emission_rate"},
                                  {0x12, "emission_distance"},
                                  {0x50, "direction"},
                                  {0xF4, "misc_value_2"},
                                  {0xF5, "misc_value_3"},
                                  {0xF6, "misc_value_4"},
                                  {0xF7, "misc_value_5"}});

    decls::KeySchema& plasma = schemas[kPlasma];
    Declare(plasma, {{0x30, "start_size_min"}, {0x31, "start_size_max"}, {0x32, "end_size_min"}, {0x33, "end_size_max"}});
    DeclareColours(plasma, 0x90, 0x93);
    // emitter_tank is 0xF4 for this kind but 0xF1 for advanced plasma, where 0xF4 is misc_value_2.
    // Code that serves both must look the name up in the right schema.
    Declare(plasma, {{0x40, "position"},
                     {0xC0, "horizontal_emission_angle"},
                     {0xC1, "vertical_emission_angle"},
                     {0xE0, "texture"},
                     {0x20, "sprite"},
                     {0x21, "texture_atlas_columns"},
                     {0x22, "texture_atlas_rows"},
                     {0x70, "start_speed_min"},
                     {0x71, "start_speed_max"},
                     {0x72, "end_speed_min"},
                     {0x73, "end_speed_max"},
                     {0xD0, "rotspeed_min"},
                     {0xD1, "rotspeed_max"},
                     {0xB0, "life_min"},
                     {0xB1, "life_max"},
                     {0xF0, "global_opacity"},
                     {0x10, "particle_count"},
                     {0x11, "emission_rate"},
                     {0x40, nullptr},
                     {0x50, "direction"},
                     {0xF1, "origin_spread"},
                     {0xF2, "relative_velocity"},
                     {0xF3, "trail_percent"},
                     {0xF4, "emitter_tank"}});

    // Spray and trailpath share their keys; three names give the one end-size code 0x31.
    for (int32_t kind : {kSpray, kTrailpath})
    {
        decls::KeySchema& schema = schemas[static_cast<std::size_t>(kind)];
        // The three names lead to one stored value, so the last one written wins: start_size_max 3
        // followed by end_size_max 9 leaves 9 for both.
        Declare(schema, {{0x30, "start_size_min"}, {0x31, "start_size_max"}, {0x31, "end_size_min"}, {0x31, "end_size_max"}});
        DeclareColours(schema, 0x90, 0x93);
        // Much the same keys as plasma, but without 0xF1 to 0xF4 and with inherit_velocity at
        // 0x00.
        Declare(schema, {{0x40, "position"},
                         {0xC0, "horizontal_emission_angle"},
                         {0xC1, "vertical_emission_angle"},
                         {0xE0, "texture"},
                         {0x20, "sprite"},
                         {0x21, "texture_atlas_columns"},
                         {0x22, "texture_atlas_rows"},
                         {0x70, "start_speed_min"},
                         {0x71, "start_speed_max"},
                         {0x72, "end_speed_min"},
                         {0x73, "end_speed_max"},
                         {0xD0, "rotspeed_min"},
                         {0xD1, "rotspeed_max"},
                         {0xB0, "life_min"},
                         {0xB1, "life_max"},
                         {0xF0, "global_opacity"},
                         {0x10, "particle_count"},
                         {0x11, "emission_rate"},
                         {0x40, nullptr},
                         {0x50, "direction"},
                         {0x00, "inherit_velocity"}});
    }
}
} // namespace

// Gives the one shared schema of the kind, which the caller does not own. It can be asked for
// before the keys are declared; the same pointer then sees them once they are.
decls::KeySchema* KindSchema(int32_t kind)
{
    // A kind below 0 or at the count or beyond gives null, so a caller with a kind from outside
    // must test the result. The thruster factories pass fixed kinds and dereference it directly.
    if (kind < 0 || kind >= kParticleKindCount)
        return nullptr;
    return &schemas[static_cast<std::size_t>(kind)];
}

void DeclareKeySchemas(irr::IrrlichtDevice* device)
{
    // The keys are declared once however often this is called, so a repeated call does not declare
    // them a second time.
    if (!declared)
    {
        DeclareAll();
        declared = true;
    }
    // Done on every call, outside the test above, so that a later call with another device
    // replaces the old pointer in each schema. The schemas only store the pointer here.
    for (decls::KeySchema& schema : schemas)
        schema.device = device;
}

} // namespace particles
