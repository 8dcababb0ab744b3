/*
 * Looks names up in a short list of map iterators, most recent first, then in the map itself, and
 * brings a texture it finds to the front. Comparison is exact, so names have to be normalised
 * beforehand. Removing a texture nulls its entries instead of erasing them, which keeps the stored
 * iterators valid.
 */
#include "TextureNameIndex.h"

#include <algorithm>

namespace irr
{
namespace video
{

io::path TextureNameIndex::normalize(const io::path& name)
{
	io::path normalized(name);
	normalized.replace('\\', '/');
	normalized.make_lower();
	return normalized;
}

ITexture* TextureNameIndex::find(const io::path& normalizedName)
{
	for (size_t i = 0; i < Recent.size(); ++i)
	{
		if (Recent[i]->first == normalizedName)
		{
			// Moves the hit to the front and keeps the order of the others: with i = 2, A B C
			// becomes C A B.
			std::rotate(Recent.begin(), Recent.begin() + i, Recent.begin() + i + 1);
			return Recent.front()->second;
		}
	}
	NameMap::iterator entry = Names.find(normalizedName);
	if (entry == Names.end() || !entry->second)
		return 0;
	makeRecent(entry);
	return entry->second;
}

bool TextureNameIndex::hasEntry(const io::path& normalizedName) const
{
	return Names.find(normalizedName) != Names.end();
}

TextureNameIndex::EAddResult TextureNameIndex::add(const io::path& normalizedName, ITexture* texture)
{
	// An unknown name gets a null entry here, so it is handled like a name that lost its texture.
	ITexture*& slot = Names[normalizedName];
	if (slot && slot != texture)
		return EAR_NAME_TAKEN;
	slot = texture;
	return EAR_ADDED;
}

void TextureNameIndex::forget(const ITexture* texture)
{
	for (NameMap::iterator entry = Names.begin(); entry != Names.end(); ++entry)
		if (entry->second == texture)
			entry->second = 0;
	// Runs after the loop, whose nulls mark what to drop.
	Recent.erase(std::remove_if(Recent.begin(), Recent.end(),
		[](NameMap::iterator entry) { return entry->second == 0; }), Recent.end());
}

void TextureNameIndex::clear()
{
	Recent.clear();
	Names.clear();
}

std::vector<ITexture*> TextureNameIndex::recentTextures() const
{
	std::vector<ITexture*> textures;
	for (size_t i = 0; i < Recent.size(); ++i)
		textures.push_back(Recent[i]->second);
	return textures;
}

void TextureNameIndex::makeRecent(NameMap::iterator entry)
{
	if (Recent.size() >= RecentCapacity)
		Recent.pop_back();
	Recent.insert(Recent.begin(), entry);
}

} // end namespace video
} // end namespace irr
