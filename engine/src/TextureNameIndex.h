// The driver's index of textures by normalised name: a map from every name ever registered to its
// texture (null once the texture was removed), and a short list of the most recent lookups in
// front of it. It holds no references and takes no lock: the driver's registry lock guards it.

#ifndef __QV_TEXTURE_NAME_INDEX_H_INCLUDED__
#define __QV_TEXTURE_NAME_INDEX_H_INCLUDED__

#include "ITexture.h"
#include "path.h"

#include <map>
#include <utility>
#include <vector>

namespace irr
{
namespace video
{

class TextureNameIndex
{
public:
	//! Entries kept in the recent-lookup list.
	static const u32 RecentCapacity = 20;

	enum EAddResult
	{
		//! The name was new, or its entry had lost its texture.
		EAR_ADDED,
		//! The name belongs to another texture, which keeps it.
		EAR_NAME_TAKEN
	};

	//! Backslashes become slashes, then lower case: the engine's internal form of a named path.
	static io::path normalize(const io::path& name);

	//! The texture registered under a normalised name, or 0. Moves it to the front of the recent list.
	ITexture* find(const io::path& normalizedName);

	//! Whether the normalised name has an entry, with or without a texture.
	bool hasEntry(const io::path& normalizedName) const;

	EAddResult add(const io::path& normalizedName, ITexture* texture);

	//! Every entry of the texture keeps its name with no texture; the recent list drops it.
	void forget(const ITexture* texture);

	void clear();

	//! The textures of the recent list, most recent first.
	std::vector<ITexture*> recentTextures() const;

private:
	typedef std::map<io::path, ITexture*> NameMap;

	void makeRecent(NameMap::iterator entry);

	NameMap Names;
	//! Entries of the map (which never loses one while the list holds it), so that reordering
	//! the list copies no names.
	std::vector<NameMap::iterator> Recent;
};

} // end namespace video
} // end namespace irr

#endif
