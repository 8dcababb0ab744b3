/*
 * Turns the XML files of game_data into tables of declarations and answers lookups in them by
 * index or name. LoadDeclarations notes the folder first, since the file paths are built from it,
 * then reads the particle systems and the object files one after another. Each object file passes
 * from OpenRoot to ReadEntries, where a test accepts or refuses an entry before it is stored.
 * Particle systems take two tables, name to id and id to definition. Parsed documents and
 * definitions stay in the factory's lists, so pointers into them survive a reload of the
 * particles.
 */
#include "visage/declarations/visage_factory.h"

#include "platform/system_message_box.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace
{

// Not owned: whoever sets it keeps the factory alive until another pointer or null is set.
VisageFactory* processFactory = nullptr;

constexpr const char* kFolder = "game_data/";
constexpr const char* kParticlesFile = "particles.xml";

bool ReadsIndex(const TiXmlElement& entry, int32_t& index)
{
    int value = 0;
    // A failed query returns before index is written, so the caller's value stays as it was.
    if (entry.QueryIntAttribute("index", &value) != TIXML_SUCCESS)
        return false;
    index = value;
    return true;
}

// "default" has a "model" child with text.
bool HasModel(const TiXmlElement& entry)
{
    const TiXmlElement* d = entry.FirstChildElement("default");
    const TiXmlElement* model = d != nullptr ? d->FirstChildElement("model") : nullptr;
    // Only the first child of "model" is looked at: an XML comment in front of the text makes
    // ToText null and the entry is refused.
    const TiXmlNode* text = model != nullptr ? model->FirstChild() : nullptr;
    return text != nullptr && text->ToText() != nullptr && text->Value()[0] != '\0';
}

bool HasDefault(const TiXmlElement& entry)
{
    return entry.FirstChildElement("default") != nullptr;
}

bool DefaultHasChild(const TiXmlElement& entry)
{
    const TiXmlElement* d = entry.FirstChildElement("default");
    // One child node of whatever sort is enough here; which elements it holds is not checked.
    return d != nullptr && d->FirstChild() != nullptr;
}

void LogLeftOut(const std::string& file, const TiXmlElement& entry, const char* why)
{
    LOG(WARNING) << kFolder << file << " line " << entry.Row() << ": entry left out (" << why << ")";
}

// Reads each element entry of the root into the table the store function fills.
template <class Accept, class Store>
void ReadEntries(const std::string& file, const TiXmlElement* root, Accept accept, Store store)
{
    // OpenRoot has already logged why there is no root, so the file is passed over quietly.
    if (root == nullptr)
        return;
    for (const TiXmlElement* entry = root->FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
    {
        // The test runs before the store function, which relies on it: IndexOf ignores a failed
        // read, and the named drones build a std::string from "name", which must not be null.
        if (const char* why = accept(*entry))
            LogLeftOut(file, *entry, why);
        else
            store(*entry);
    }
}

// The acceptance tests of the files: null when the entry is taken, else why not.
const char* IndexAndModel(const TiXmlElement& entry)
{
    int32_t index = 0;
    if (!ReadsIndex(entry, index))
        return "no integer \"index\"";
    return HasModel(entry) ? nullptr : "no \"default\" with a \"model\"";
}

// Planets need no "model", so an empty "default" element is enough for them.
const char* IndexAndDefault(const TiXmlElement& entry)
{
    int32_t index = 0;
    if (!ReadsIndex(entry, index))
        return "no integer \"index\"";
    return HasDefault(entry) ? nullptr : "no \"default\"";
}

const char* IndexAndFilledDefault(const TiXmlElement& entry)
{
    int32_t index = 0;
    if (!ReadsIndex(entry, index))
        return "no integer \"index\"";
    return DefaultHasChild(entry) ? nullptr : "no \"default\" with content";
}

const char* NameAndModel(const TiXmlElement& entry)
{
    if (entry.Attribute("name") == nullptr)
        return "no \"name\"";
    return HasModel(entry) ? nullptr : "no \"default\" with a \"model\"";
}

// Meant for entries that passed an index test; for others it would give 0, which is also a valid
// key.
int32_t IndexOf(const TiXmlElement& entry)
{
    int32_t index = 0;
    ReadsIndex(entry, index);
    return index;
}

// A later entry with the same key replaces the earlier one.
template <class Map, class Key, class Declaration>
void Put(Map& map, const Key& key, Declaration&& declaration)
{
    map.insert_or_assign(key, std::forward<Declaration>(declaration));
}

// Uses find rather than operator[], so an unknown key adds no entry and gives null. The pointer
// leads into the map's own node, which std::map does not move when other entries are added.
template <class Map>
const typename Map::mapped_type* Lookup(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

} // namespace

VisageFactory::VisageFactory(ShowBox showBox) : showBox_(std::move(showBox))
{
    // Calling an empty std::function throws, so the system's box fills the gap and showBox_ can be
    // called without a test.
    if (!showBox_)
        showBox_ = [](const std::string& caption, const std::string& text)
        { platform::ShowSystemMessageBox(caption, text); };
}

// Defined here because the header only forward-declares TiXmlDocument, and destroying documents_
// needs the complete type.
VisageFactory::~VisageFactory() = default;

const TiXmlElement* VisageFactory::OpenRoot(const std::string& file, const char* rootName)
{
    // The parts are joined without a separator: "data/" and "ships.xml" give
    // "data/game_data/ships.xml", whereas "data" would give "datagame_data/ships.xml".
    const std::string path = folder_ + kFolder + file;
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as no file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error))
    {
        LOG(WARNING) << "No " << kFolder << file << " in the data folder: its table stays empty";
        return nullptr;
    }
    auto document = std::make_unique<TiXmlDocument>();
    if (!document->LoadFile(path.c_str()))
    {
        LOG(ERROR) << kFolder << file << " did not parse (" << document->ErrorDesc() << ", line "
                   << document->ErrorRow() << "): its table stays empty";
        return nullptr;
    }
    const TiXmlElement* root = document->FirstChildElement(rootName);
    if (root == nullptr)
        LOG(ERROR) << kFolder << file << " has no <" << rootName << "> element: its table stays empty";
    // The root lies inside the document, so the document must go to documents_ before the return
    // or the pointer would dangle. Moving the unique_ptr leaves the document at its address.
    documents_.push_back(std::move(document));
    return root;
}

void VisageFactory::LoadDeclarations(const std::string& folder)
{
    // Must come first: LoadParticles, OpenRoot and the planets' store function all read folder_.
    folder_ = folder;
    // The result is not used, so a failure in the particles does not keep the object files from
    // being read.
    LoadParticles();

    ReadEntries("ships.xml", OpenRoot("ships.xml", "ships"), IndexAndModel,
                [this](const TiXmlElement& e) { Put(ships_, IndexOf(e), ShipDeclaration(e)); });
    // A planet's declaration also receives its index and the data folder, which the other kinds do
    // not.
    ReadEntries("planets.xml", OpenRoot("planets.xml", "planets"), IndexAndDefault,
                [this](const TiXmlElement& e)
                { Put(planets_, IndexOf(e), PlanetDeclaration(e, IndexOf(e), folder_)); });
    ReadEntries("aibases.xml", OpenRoot("aibases.xml", "aibases"), IndexAndModel,
                [this](const TiXmlElement& e) { Put(aiBases_, IndexOf(e), DroneDeclaration(e)); });
    ReadEntries("userbases.xml", OpenRoot("userbases.xml", "userbases"), IndexAndModel,
                [this](const TiXmlElement& e) { Put(userBases_, IndexOf(e), DroneDeclaration(e)); });
    ReadEntries("drones.xml", OpenRoot("drones.xml", "drones"), IndexAndModel,
                [this](const TiXmlElement& e) { Put(drones_, IndexOf(e), DroneDeclaration(e)); });
    // The root element is "drones" as in drones.xml, but the key is the "name" attribute, so these
    // entries get a table of their own.
    ReadEntries("dronesNamed.xml", OpenRoot("dronesNamed.xml", "drones"), NameAndModel,
                [this](const TiXmlElement& e)
                { Put(namedDrones_, std::string(e.Attribute("name")), DroneDeclaration(e)); });
    ReadEntries("suns.xml", OpenRoot("suns.xml", "suns"), IndexAndFilledDefault,
                [this](const TiXmlElement& e) { Put(suns_, IndexOf(e), SunDeclaration(e)); });
    ReadEntries("wormholes.xml", OpenRoot("wormholes.xml", "wormholes"), IndexAndFilledDefault,
                [this](const TiXmlElement& e) { Put(wormholes_, IndexOf(e), WormholeDeclaration(e)); });
    LOG(INFO) << "Visage declarations: " << ships_.size() << " ships, " << planets_.size() << " planets, "
              << aiBases_.size() << " AI stations, " << userBases_.size() << " player bases, "
              << drones_.size() << " drones, " << namedDrones_.size() << " named drones, " << suns_.size()
              << " suns, " << wormholes_.size() << " wormholes, " << particleIds_.size()
              << " particle systems";
}

bool VisageFactory::LoadParticles()
{
    // Both tables are emptied before the file is opened, so after a failed parse no particle
    // system is found by name. The definitions themselves stay in allDefinitions_ for those who
    // hold pointers.
    particleIds_.clear();
    particleSystems_.clear();

    auto document = std::make_unique<TiXmlDocument>();
    const std::string path = folder_ + kFolder + kParticlesFile;
    // There is no separate test for a missing file, so that case also ends here and shows the box,
    // unlike a missing object file.
    if (!document->LoadFile(path.c_str()))
    {
        LOG(ERROR) << "Cannot read " << path << ": " << document->ErrorDesc();
        showBox_("Visage Factory", "Failed to parse particles.xml: XML error?!");
        return false;
    }
    const TiXmlElement* root = document->FirstChildElement("particles");
    documents_.push_back(std::move(document));
    if (root == nullptr)
    {
        LOG(ERROR) << path << " has no <particles> element: no particle systems";
        return false;
    }

    // Because the tables were emptied above, a lookup made while parsing finds only the systems
    // that stand earlier in the file.
    const ParticleSystemRegistry registry{[this](const std::string& name) { return FindDeclaration(name); },
                                          [this](const std::string& caption, const std::string& text)
                                          { showBox_(caption, text); }};
    for (const TiXmlNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (node->Type() == TiXmlNode::TINYXML_COMMENT)
            continue;
        const TiXmlElement* system = node->ToElement();
        const TiXmlElement* name = system != nullptr ? system->FirstChildElement("name") : nullptr;
        const TiXmlNode* nameText = name != nullptr ? name->FirstChild() : nullptr;
        // A node that is no element, or has no "name" beginning with text, is skipped without a
        // log line.
        if (nameText == nullptr || nameText->ToText() == nullptr)
            continue;
        try
        {
            // The standard conversion errors std::invalid_argument and std::out_of_range are both
            // logic_errors. The first one ends the reading: if the third system fails, the first
            // two stay registered and the fourth is not tried.
            RegisterParticleSystem(ParseParticleSystemDefinition(*system, registry));
        }
        catch (const std::logic_error& error)
        {
            LOG(ERROR) << "Reading " << kFolder << kParticlesFile << " stopped at particle system \""
                       << nameText->Value() << "\" (line " << system->Row() << "): " << error.what() << "; "
                       << particleIds_.size() << " systems were read before it";
            return false;
        }
    }
    return true;
}

void VisageFactory::RegisterParticleSystem(ParticleSystemDefinition definition)
{
    // Takes the lowest free id. Systems named "a", "b", "a" get 0, 1 and 2; afterwards "a" leads
    // to 2, while id 0 still holds the first definition.
    int32_t id = 0;
    while (particleSystems_.count(id) != 0)
        ++id;
    allDefinitions_.push_back(std::move(definition));
    // The address is taken from the stored copy, as the parameter has been moved from. A deque
    // does not move its elements on push_back, so earlier addresses stay valid; a vector could
    // break them.
    const ParticleSystemDefinition& kept = allDefinitions_.back();
    particleIds_[kept.name] = id;
    particleSystems_[id] = &kept;
}

const ShipDeclaration* VisageFactory::FindShipDeclaration(int32_t index) const
{
    return Lookup(ships_, index);
}

const PlanetDeclaration* VisageFactory::FindPlanetDeclaration(int32_t index) const
{
    return Lookup(planets_, index);
}

const DroneDeclaration* VisageFactory::FindAiBaseDeclaration(int32_t index) const
{
    return Lookup(aiBases_, index);
}

const DroneDeclaration* VisageFactory::FindUserBaseDeclaration(int32_t index) const
{
    return Lookup(userBases_, index);
}

const DroneDeclaration* VisageFactory::FindDroneDeclaration(int32_t index) const
{
    return Lookup(drones_, index);
}

const DroneDeclaration* VisageFactory::FindNamedDroneDeclaration(const std::string& name) const
{
    return Lookup(namedDrones_, name);
}

const SunDeclaration* VisageFactory::FindSunDeclaration(int32_t index) const
{
    return Lookup(suns_, index);
}

const WormholeDeclaration* VisageFactory::FindWormholeDeclaration(int32_t index) const
{
    return Lookup(wormholes_, index);
}

const ParticleSystemDefinition* VisageFactory::FindDeclaration(const std::string& name) const
{
    // Goes from name to id and from id to definition; a failure at either step gives null.
    const int32_t* id = Lookup(particleIds_, name);
    if (id == nullptr)
        return nullptr;
    const ParticleSystemDefinition* const* definition = Lookup(particleSystems_, *id);
    return definition != nullptr ? *definition : nullptr;
}

VisageFactory* GetVisageFactory()
{
    return processFactory;
}

// Takes no ownership and does not delete the factory that was set before.
void SetVisageFactory(VisageFactory* factory)
{
    processFactory = factory;
}

void ListDeclarationTextures(std::vector<std::string>& names)
{
    const VisageFactory* factory = GetVisageFactory();
    if (factory == nullptr)
        return;
    // Appends to what the caller passed in and searches all of it, so a path that was already
    // there is not added again. An empty texture name is dropped before the folder would turn it
    // into a path.
    const auto add = [&names](const std::string& folder, const std::string& texture)
    {
        if (texture.empty())
            return;
        const std::string path = folder + texture;
        if (std::find(names.begin(), names.end(), path) == names.end())
            names.push_back(path);
    };
    for (const auto& [index, ship] : factory->Ships())
        add("Textures/Ships/", ship.hull.texture);
    for (const auto& [index, planet] : factory->Planets())
    {
        // A planet with a bump texture lists that in place of its plain texture, not both. The
        // atmosphere has its own folder and is left out when empty.
        add("Textures/Planets/", planet.bump.empty() ? planet.texture : planet.bump);
        add("Textures/Planets/Clouds/", planet.atmosphere);
    }
    for (const auto& [index, base] : factory->AiBases())
        add("Textures/AiBases/", base.hull.texture);
    for (const auto& [index, base] : factory->UserBases())
        add("Textures/UserBases/", base.hull.texture);
    for (const auto& [index, drone] : factory->Drones())
        add("Textures/Drones/", drone.hull.texture);
    // Named drones share the drones' folder, so a texture used by both kinds is listed once.
    for (const auto& [name, drone] : factory->NamedDrones())
        add("Textures/Drones/", drone.hull.texture);
}
