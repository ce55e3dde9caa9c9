// Writes a contact file of invented but realistic records, the same bytes for the same count
// and seed on every machine: about 60 % people, 30 % companies and 10 % sites, with addresses
// of several countries, phone numbers, e-mail addresses and web sites under example.org and
// example.com, notes of zero to five lines, Windows-1252 accented letters, and some labels that
// repeat others exactly or differ from them only in case.
//
// Usage: generate_contacts N SEED PATH

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/record_kind.h"
#include "contacts/storable.h"

namespace tolvane::bench {
namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool Percent(unsigned p) { return Below(100) < p; }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<std::size_t>(hi - lo + 1)));
  }

 private:
  std::uint64_t state_;
};

// The source is UTF-8; the contact file is Windows-1252. Latin-1 code points keep their value
// and the few letters of 0x80..0x9F are mapped.
std::string ToWindows1252(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = c;
    std::size_t len = 1;
    if (c >= 0xE0) {
      cp = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0) {
      cp = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
      len = 2;
    }
    i += len;
    switch (cp) {
      case 0x20AC: out += '\x80'; break;
      case 0x0160: out += '\x8A'; break;
      case 0x0152: out += '\x8C'; break;
      case 0x017D: out += '\x8E'; break;
      case 0x0161: out += '\x9A'; break;
      case 0x0153: out += '\x9C'; break;
      case 0x017E: out += '\x9E'; break;
      case 0x0178: out += '\x9F'; break;
      default:
        if (cp >= 0x100) throw std::invalid_argument("a letter that Windows-1252 does not have");
        out += static_cast<char>(cp);
    }
  }
  return out;
}

// A list of words given as one "|"-separated text, converted to Windows-1252 once.
class Words {
 public:
  explicit Words(std::string_view list) {
    for (std::size_t start = 0;;) {
      const std::size_t bar = list.find('|', start);
      items_.push_back(ToWindows1252(list.substr(start, bar - start)));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
  }
  const std::string& Pick(Rng& rng) const { return items_[rng.Below(items_.size())]; }
  std::size_t Size() const { return items_.size(); }
  const std::string& At(std::size_t i) const { return items_[i]; }

 private:
  std::vector<std::string> items_;
};

const Words kFirstNames(
    "James|Mary|John|Patricia|Robert|Jennifer|Michael|Linda|William|Elizabeth|David|Barbara|"
    "Richard|Susan|Joseph|Jessica|Thomas|Sarah|Charles|Karen|Daniel|Nancy|Matthew|Lisa|Anthony|"
    "Betty|Mark|Margaret|Steven|Sandra|Paul|Ashley|Andrew|Kimberly|Joshua|Emily|Kenneth|Donna|"
    "Kevin|Michelle|Brian|Carol|George|Amanda|Timothy|Melissa|Ronald|Deborah|Jason|Stephanie|"
    "Edward|Rebecca|Jeffrey|Laura|Ryan|Helen|Jacob|Sharon|Gary|Cynthia|Nicholas|Kathleen|Eric|"
    "Amy|Jonathan|Angela|Stephen|Shirley|Larry|Anna|Justin|Ruth|Scott|Brenda|Brandon|Pamela|"
    "Frank|Nicole|Benjamin|Katherine|Gregory|Samantha|Samuel|Christine|Raymond|Emma|Patrick|"
    "Catherine|Alexander|Debra|Jack|Virginia|Dennis|Rachel|Jerry|Carolyn|Tyler|Janet|Aaron|Maria|"
    "José|René|Renée|André|Zoë|Chloé|Noël|Inès|Agnès|Hélène|Jérôme|Stéphane|Frédéric|Céline|"
    "François|Françoise|Björn|Jörg|Jürgen|Günter|Sören|Åsa|Øyvind|Ingrid|Sigrid|Lars|Nils|Sven|"
    "Astrid|Karin|Mats|Henrik|Kerstin|Ulrike|Klaus|Wolfgang|Monika|Sabine|Dieter|Petra|Stefan|"
    "Ñaki|Begoña|Íñigo|Martín|Ramón|Joaquín|Lucía|Inés|Sofía|Álvaro|Raúl|Andrés|Carmen|Pilar|"
    "João|Conceição|Luís|Tomás|Giulia|Luca|Francesco|Chiara|Matteo|Alessandro|Niccolò|Elena|"
    "Šimon|Tomáš|Žofie|Václav|Radek|Jarmila|Aoife|Siobhán|Seán|Niamh|Ciarán|Oisín|Mei|Hiroshi|"
    "Yuki|Kenji|Aiko|Priya|Rahul|Ananya|Arjun|Fatima|Omar|Layla|Yusuf|Amara|Kwame|Chidi|Ngozi");
const Words kLastNames(
    "Smith|Johnson|Williams|Brown|Jones|Garcia|Miller|Davis|Rodriguez|Martinez|Hernandez|Lopez|"
    "Gonzalez|Wilson|Anderson|Thomas|Taylor|Moore|Jackson|Martin|Lee|Perez|Thompson|White|Harris|"
    "Sanchez|Clark|Ramirez|Lewis|Robinson|Walker|Young|Allen|King|Wright|Scott|Torres|Nguyen|Hill|"
    "Flores|Green|Adams|Nelson|Baker|Hall|Rivera|Campbell|Mitchell|Carter|Roberts|Gomez|Phillips|"
    "Evans|Turner|Diaz|Parker|Cruz|Edwards|Collins|Reyes|Stewart|Morris|Morales|Murphy|Cook|Rogers|"
    "Gutierrez|Ortiz|Morgan|Cooper|Peterson|Bailey|Reed|Kelly|Howard|Ramos|Kim|Cox|Ward|Richardson|"
    "Watson|Brooks|Chavez|Wood|James|Bennett|Gray|Mendoza|Ruiz|Hughes|Price|Alvarez|Castillo|"
    "Müller|Schröder|Schäfer|Köhler|Größmann|Weiß|Krüger|Böhm|Jäger|Hoffmann|Fischer|Weber|Becker|"
    "Lefèvre|Dubois|Moreau|Girard|Bélanger|Côté|Gagné|Lévesque|Fontaine|Rousseau|Mercier|Leroy|"
    "Muñoz|Núñez|Peña|Ibáñez|Martínez|Fernández|González|Jiménez|Rodríguez|Gómez|Díaz|Álvarez|"
    "Andersson|Johansson|Karlsson|Nilsson|Eriksson|Larsson|Öberg|Åström|Sjöberg|Lindström|Ødegård|"
    "Halvorsen|Bjørnstad|Sørensen|Jørgensen|Nieminen|Mäkinen|Hämäläinen|Virtanen|Korhonen|"
    "Šimek|Novák|Dvorák|Procházka|Veselý|Horák|Pokorný|Marek|Pospíšil|Žák|Škoda|"
    "O'Brien|O'Connor|McCarthy|MacDonald|Ó Súilleabháin|Ní Bhriain|Fitzgerald|Gallagher|"
    "Rossi|Russo|Ferrari|Esposito|Bianchi|Romano|Colombo|Ricci|Marino|Bruno|Conti|De Luca|"
    "Silva|Santos|Oliveira|Souza|Conceição|Gonçalves|Araújo|Magalhães|Tanaka|Suzuki|Sato|"
    "Watanabe|Patel|Sharma|Singh|Gupta|Khan|Haddad|Nasser|Okafor|Mensah|Adeyemi|van der Berg|"
    "van Dijk|de Vries|Janssen|Visser|Smit|Meijer|Bakker|Mulder|von Essen|zu Salm");
// Invented surnames from two halves, for a wider variety of labels.
const Words kNameFronts(
    "Ash|Berg|Brook|Cald|Dal|Eck|Fair|Glen|Hart|Holm|Kirk|Lind|Mar|Nor|Oak|Pem|Quill|Rad|Sand|"
    "Thorn|Ul|Vell|Wick|Yar|Zell|Bran|Crom|Drum|Elm|Fenn|Gar|Hal|Iver|Jell|Kell|Lang|Mor|Ost|Pren|"
    "Rös|Stra|Tol|Vå|Wes|Åk|Ö|Ker|Dun|Har|Sil");
const Words kNameBacks(
    "ford|wood|ton|ley|by|stead|well|mere|field|worth|dale|gate|holm|strom|berg|vik|lund|gren|"
    "man|sen|son|ström|qvist|dahl|heim|stad|ow|ic|ová|ez|ini|elli|ard|ière|ot|ay|ings|ridge");
const Words kNickNames(
    "Jim|Jimmy|Bob|Bobby|Bill|Billy|Liz|Beth|Betsy|Dave|Davy|Rick|Dick|Sue|Joe|Tom|Tommy|Chuck|"
    "Danny|Matt|Tony|Meg|Peggy|Steve|Andy|Kim|Ken|Kenny|Mike|Mickey|Sandy|Nick|Jen|Jenny|Becky|"
    "Cathy|Kate|Katie|Sam|Sammy|Al|Alex|Ally|Ray|Pat|Patty|Greg|Ben|Benny|Jack|Jake|Larry|Ted|"
    "Teddy|Frankie|Chris|Lou|Lulu|Bea|Gigi|Pepe|Paco|Nacho|Lolo|Juanjo|Chus|Mädchen|Bärchen|"
    "Doc|Red|Ace|Chip|Buzz|Sunny|Stretch|Shorty|Moose|Bear|Duke|Skip|Spud|Tex|Björnie|Zé|Kiki");
const Words kTitles(
    "Engineer|Senior Engineer|Software Developer|Sales Manager|Account Executive|Accountant|"
    "Attorney|Architect|Nurse|Physician|Dentist|Teacher|Professor|Librarian|Consultant|"
    "Project Manager|Product Manager|Office Manager|Chief Executive Officer|"
    "Chief Financial Officer|"
    "Vice President, Marketing|Director of Operations|Graphic Designer|Photographer|Chef|"
    "Electrician|Plumber|Carpenter|Pharmacist|Veterinarian|Real Estate Agent|Journalist|Editor|"
    "Translator|Pilot|Research Scientist|Data Analyst|HR Coordinator|Receptionist|Buyer|"
    "Logistics Coordinator|Customer Service Representative|Technician|Mechanic|Retired");
const Words kCompanyWords(
    "Northwind|Bluewater|Silverline|Redwood|Ironbridge|Greenfield|Brightstar|Clearview|Summit|"
    "Harbor|Lakeside|Pinecrest|Riverbend|Stonegate|Sunrise|Westwind|Oakmont|Highland|Evergreen|"
    "Copperfield|Nordlys|Fjällräv|Älvdal|Morgenrot|Schwarzwald|Côte d'Azur|Mirador|Alborada|"
    "Aurora|Polaris|Meridian|Zenith|Vertex|Quantum|Nimbus|Atlas|Orion|Vega|Cobalt|Granite");
const Words kCompanyNouns(
    "Traders|Logistics|Systems|Consulting|Industries|Foods|Bakery|Motors|Software|Solutions|"
    "Design|Press|Publishing|Insurance|Partners|Dental Clinic|Realty|Hardware|Electric|"
    "Plumbing|Architects|Bank|Credit Union|Pharmacy|Books|Café|Brewery|Vineyards|Textiles|"
    "Transport|Shipping|Media|Labs|Robotics|Energy|Outfitters|Garden Centre|Veterinary Clinic|"
    "Hotel|Travel|Printing|Accounting|Law Office|Immobilien|Bäckerei|Möbel|Åkeri|Ferretería");
const Words kCompanyForms(
    "|||Inc.|Ltd|LLC|Corp.|Co.|GmbH|AG|AB|AS|Oy|S.A.|S.L.|SARL|B.V.|S.r.l.|s.r.o.|& Co.|& Sons");
const Words kSiteTopics(
    "Gardening|Linux|Recipe|Cycling|Photography|Chess|Birdwatching|Astronomy|Woodworking|Knitting|"
    "Genealogy|Fly Fishing|Home Brewing|Jazz|Opera|Retro Computing|Amateur Radio|Sailing|Hiking|"
    "Tax|Weather|News|Train|Stamp Collecting|Language Learning|Café|Crème Brûlée|Smörgåsbord|Ski");
const Words kSiteKinds(
    "Forum|Mirror|Archive|Wiki|Blog|Club|Society|Magazine|Podcast|FTP Server|Download Area|"
    "Manuals|FAQ|Mailing List|Web Shop|Photo Gallery|Bulletin Board|Newsletter|Portal|Tracker");
const Words kSiteHosts("www.example.org|www.example.com|example.org|example.com|ftp.example.org|"
                       "ftp.example.com|files.example.org|docs.example.com|forum.example.org");
const Words kStreets(
    "Maple|Oak|Elm|Pine|Cedar|Birch|Willow|Chestnut|Walnut|Cherry|Washington|Lincoln|Jefferson|"
    "Main|Church|Mill|Park|Lake|Hill|River|Spring|Market|High|Station|School|Bridge|Victoria|"
    "King|Queen|Linden|Rosen|Garten|Bahnhof|Kirch|Berg|Schiller|Goethe|Mozart|Victor Hugo|"
    "Voltaire|Pasteur|Molière|Mayor|Alcalá|Sol|Cervantes|Storgatan|Kungs|Drottning|Sjö|Ström");
const Words kApartments("Apt 1|Apt 2B|Apt 3C|Apt 4|Apt 12|Apt 305|Suite 100|Suite 210|Unit 7|"
                        "#5|#14|Flat 2|Flat 9|2nd floor|3. OG|Piso 2º|Escalera B, 4º|lgh 1102");
const Words kNotesLines(
    "Met at the trade fair in {city}.|Prefers e-mail to phone calls.|Call after 6 pm, not before.|"
    "Birthday card every year.|Owes me a book since {year}.|Knows {first} from school.|"
    "Ask about the new project.|Allergic to peanuts: remember at dinner.|"
    "Sent the invoice on {date}.|"
    "Moved from {city} in {year}.|Plays chess on Thursdays.|Has a dog called Rex.|"
    "Likes crème brûlée and café au lait.|Spoke about the trip to {city} in {year}.|"
    "Password hint: the usual one.|Recommended by {first} {last}.|"
    "Speaks French, German and Spanish.|"
    "Do not call on weekends.|Contract renewal due in {year}.|Wedding anniversary on {date}.|"
    "Lent the ladder on {date}, not back yet.|Works from home most days.|"
    "Sehr zuverlässig, pünktlich.|Très sympathique, à rappeler.|Muy amable, habla español.|"
    "Ring after lunch; the office closes early on Fridays.|Old address: see the paper file.|"
    "Account number ends in {digits}.|Met through the alumni association.|Vegetarian.|"
    "Prefers the phone; e-mail goes unanswered for weeks.|Christmas card list.|"
    "Referred {first} to us in {year}.|Keys with the neighbour at number {digits}.");

// Where an address is, as "name;phone;zip;street;cities;states": the country's name, how its
// phone numbers, zip codes and street addresses are written ("#" a digit, "@" a capital
// letter, "*" a street name), and its cities and states. A city's state is the one at the same
// place in the list, or the last one.
const char* const kCountryTexts[] = {
    "USA;(###) 555-01##;#####;#### * Street;Springfield|Portland|Austin|Denver|Boston|Seattle|"
    "Madison|Albany|Santa Fe|Boise|Raleigh|Columbus;IL|OR|TX|CO|MA|WA|WI|NY|NM|ID|NC|OH",
    "Canada;+1 (###) 555-01##;@#@ #@#;### * Avenue;Montréal|Québec|Toronto|Ottawa|Vancouver|"
    "Trois-Rivières|Calgary;QC|QC|ON|ON|BC|QC|AB",
    "United Kingdom;+44 20 7946 0###;@@# #@@;## * Road;London|Manchester|Leeds|Bristol|Edinburgh|"
    "Cardiff;|||Avon|Scotland|Wales",
    "Germany;+49 30 #######;#####;*straße ##;Berlin|München|Köln|Düsseldorf|Nürnberg|Würzburg|"
    "Lübeck;Berlin|Bayern|Nordrhein-Westfalen|Nordrhein-Westfalen|Bayern|Bayern|Schleswig-Holstein",
    "France;+33 1 ## ## ## ##;#####;##, rue *;Paris|Lyon|Marseille|Besançon|Orléans|Nîmes|"
    "Grenoble;Île-de-France|Rhône|Bouches-du-Rhône|Doubs|Loiret|Gard|Isère",
    "Spain;+34 91 ### ## ##;#####;Calle *, ##;Madrid|Barcelona|Sevilla|A Coruña|Logroño|Cádiz|"
    "Málaga;Madrid|Barcelona|Sevilla|A Coruña|La Rioja|Cádiz|Málaga",
    "Sweden;+46 8 ### ## ##;### ##;*gatan ##;Stockholm|Göteborg|Malmö|Umeå|Västerås|Örebro|"
    "Linköping;",
    "Norway;+47 ## ## ## ##;####;*veien ##;Oslo|Bergen|Tromsø|Trondheim|Bodø|Ålesund;",
    "Czech Republic;+420 ### ### ###;### ##;* ###/##;Praha|Brno|Ostrava|Olomouc|Ústí nad Labem|"
    "Zlín;",
    "Switzerland;+41 44 ### ## ##;####;*weg ##;Zürich|Genève|Bern|Neuchâtel|Lausanne|Basel;"
    "ZH|GE|BE|NE|VD|BS",
};

struct Country {
  explicit Country(std::string_view text)
      : name(ToWindows1252(Part(text, 0))), phone(Part(text, 1)), zip(Part(text, 2)),
        street(ToWindows1252(Part(text, 3))), cities(Part(text, 4)), states(Part(text, 5)) {}
  // Part i of the ";"-separated text.
  static std::string_view Part(std::string_view text, int i) {
    for (; i > 0; --i) text.remove_prefix(text.find(';') + 1);
    return text.substr(0, text.find(';'));
  }
  std::string name, phone, zip, street;
  Words cities, states;
};

const std::vector<Country> kCountries(std::begin(kCountryTexts), std::end(kCountryTexts));

// The text of a pattern: "#" a digit, "@" a capital letter, "*" a street name.
std::string Fill(Rng& rng, std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    if (c == '#') out += static_cast<char>('0' + rng.Below(10));
    else if (c == '@') out += static_cast<char>('A' + rng.Below(26));
    else if (c == '*') out += kStreets.Pick(rng);
    else out += c;
  }
  return out;
}

// Windows-1252 letters to plain lower-case ASCII, for e-mail addresses and host names.
std::string Slug(std::string_view text, char blank) {
  static const std::string kFrom =
      ToWindows1252("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßàáâãäåçèéêëìíîïñòóôõöøùúûüýÿŠšŽž");
  static const std::string_view kTo =
      "aaaaaaceeeeiiiinoooooouuuuysaaaaaaceeeeiiiinoooooouuuuyysszz";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (const auto i = kFrom.find(c); i != std::string_view::npos) out += kTo[i];
    else if (u < 0x80 && std::isalnum(u)) out += static_cast<char>(std::tolower(u));
    else if (c == ' ' && blank && !out.empty() && out.back() != blank) out += blank;
  }
  return out;
}

// Windows-1252 case changes of the letters a to z and the accented letters.
char ChangeCase(char c, bool upper) {
  const auto u = static_cast<unsigned char>(c);
  const bool lowerLetter = (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
  const bool upperLetter = (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7);
  if (upper && lowerLetter) return static_cast<char>(u - 32);
  if (!upper && upperLetter) return static_cast<char>(u + 32);
  if (u == 0x9A || u == 0x8A) return static_cast<char>(upper ? 0x8A : 0x9A);
  return c;
}

class ContactGenerator {
 public:
  explicit ContactGenerator(std::uint64_t seed) : rng_(seed) {}

  Record Next() {
    const std::size_t roll = rng_.Below(10);
    Record r = roll < 6 ? Person() : roll < 9 ? Company() : Site();
    r.notes = Notes();
    RepeatSomeLabels(r);
    return r;
  }

 private:
  std::string Maybe(unsigned percent, const std::string& text) {
    return rng_.Percent(percent) ? text : "";
  }
  // Every draw is a statement of its own: the operands of + have no fixed order of evaluation.
  std::string LastName() {
    if (rng_.Percent(70)) return kLastNames.Pick(rng_);
    std::string name = kNameFronts.Pick(rng_);
    return name + kNameBacks.Pick(rng_);
  }
  std::string Year() { return std::to_string(rng_.Between(1990, 2024)); }
  std::string Date() {
    const int y = rng_.Between(1935, 2006), m = rng_.Between(1, 12), d = rng_.Between(1, 28);
    char text[32];
    switch (rng_.Below(4)) {
      case 0: std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d); break;
      case 1: std::snprintf(text, sizeof text, "%d/%d/%d", m, d, y); break;
      case 2: std::snprintf(text, sizeof text, "%02d.%02d.%04d", d, m, y); break;
      default: std::snprintf(text, sizeof text, "%d/%02d/%02d", y % 100, m, d); break;
    }
    return text;
  }

  // Address, apartment, city, state, country and zip code; remembers the country's phone form.
  void Address(Record& r, unsigned apartmentPercent) {
    const Country& c = kCountries[rng_.Below(kCountries.size())];
    phone_ = c.phone;
    const std::size_t city = rng_.Below(c.cities.Size());
    r.fields.push_back(Maybe(92, Fill(rng_, c.street)));
    r.fields.push_back(Maybe(apartmentPercent, kApartments.Pick(rng_)));
    r.fields.push_back(Maybe(97, c.cities.At(city)));
    r.fields.push_back(Maybe(90, c.states.At(std::min(city, c.states.Size() - 1))));
    r.fields.push_back(Maybe(85, c.name));
    r.fields.push_back(Maybe(88, Fill(rng_, c.zip)));
  }
  std::string Phone(unsigned percent) { return Maybe(percent, Fill(rng_, phone_)); }
  std::string Host(const std::string& name) {
    std::string slug = Slug(name, '-');
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return (slug.empty() ? std::string("mail") : slug) +
           (rng_.Percent(50) ? ".example.com" : ".example.org");
  }
  std::string CompanyName() {
    const std::string& form = kCompanyForms.Pick(rng_);
    const std::size_t pattern = rng_.Below(4);
    std::string name = pattern < 2 ? LastName() : kCompanyWords.Pick(rng_);
    if (pattern == 0) name += rng_.Percent(50) ? " & Sons" : " & Partners";
    else name += " " + kCompanyNouns.Pick(rng_);
    return form.empty() || form[0] == '&' ? name : name + " " + form;
  }

  Record Person() {
    Record r{RecordKind::Person, {}, {}};
    const std::string last = LastName(), first = kFirstNames.Pick(rng_);
    r.fields.push_back(rng_.Percent(97) ? last : "");
    r.fields.push_back(rng_.Percent(96) ? first : "");
    r.fields.push_back(Maybe(22, kNickNames.Pick(rng_)));
    r.fields.push_back(Maybe(5, kNickNames.Pick(rng_)));
    r.fields.push_back(Maybe(1, kNickNames.Pick(rng_)));
    r.fields.push_back(Maybe(55, Date()));
    Address(r, 25);
    r.fields.push_back(Phone(85));
    r.fields.push_back(Phone(35));
    r.fields.push_back(Phone(8));
    const bool employed = rng_.Percent(55);
    r.fields.push_back(employed ? Maybe(90, kTitles.Pick(rng_)) : "");
    r.fields.push_back(employed ? CompanyName() : "");
    std::string user = Slug(first, 0) + (rng_.Percent(70) ? "." : "") + Slug(last, 0);
    if (rng_.Percent(30)) user += std::to_string(rng_.Between(1, 99));
    r.fields.push_back(Maybe(75, user + (rng_.Percent(50) ? "@example.org" : "@example.com")));
    r.fields.push_back(
        Maybe(12, "https://www.example.com/~" + Slug(first, 0) + Slug(last, 0).substr(0, 1)));
    return r;
  }

  Record Company() {
    Record r{RecordKind::Company, {}, {}};
    const std::string name = CompanyName();
    r.fields.push_back(name);
    Address(r, 20);
    r.fields.push_back(Phone(95));
    r.fields.push_back(Phone(40));
    r.fields.push_back(Phone(40));
    const std::string host = Host(name);
    const char* const boxes[] = {"info@", "sales@", "contact@", "office@", "support@"};
    r.fields.push_back(Maybe(80, boxes[rng_.Below(std::size(boxes))] + host));
    r.fields.push_back(Maybe(70, (rng_.Percent(60) ? "https://www." : "www.") + host));
    return r;
  }

  Record Site() {
    Record r{RecordKind::Site, {}, {}};
    std::string name = kSiteTopics.Pick(rng_);
    name += " " + kSiteKinds.Pick(rng_);
    const std::string& host = kSiteHosts.Pick(rng_);
    const bool ftp = host.starts_with("ftp.");
    const std::string path = Slug(name, '-');
    r.fields.push_back(name);
    r.fields.push_back(Maybe(96, (ftp ? "ftp://" + host + "/pub/" : "https://" + host + "/") +
                                     path +
                                     (ftp                ? "/"
                                      : rng_.Percent(30) ? ".html"
                                                         : "")));
    return r;
  }

  // Zero to five lines, fewer more often; no lines is the empty notes text.
  std::string Notes() {
    static const unsigned kCumulative[] = {40, 65, 80, 90, 96, 100};
    const std::size_t roll = rng_.Below(100);
    std::size_t lines = 0;
    while (roll >= kCumulative[lines]) ++lines;
    std::string notes;
    for (std::size_t i = 0; i < lines; ++i) {
      if (i) notes += "\r\n";
      for (const char* p = kNotesLines.Pick(rng_).c_str(); *p; ++p) {
        if (*p != '{') {
          notes += *p;
          continue;
        }
        const std::string_view key(p + 1, std::string_view(p + 1).find('}'));
        if (key == "city") notes += kCountries[rng_.Below(kCountries.size())].cities.Pick(rng_);
        else if (key == "year") notes += Year();
        else if (key == "date") notes += Date();
        else if (key == "first") notes += kFirstNames.Pick(rng_);
        else if (key == "last") notes += kLastNames.Pick(rng_);
        else notes += std::to_string(rng_.Between(2, 999));
        p += key.size() + 1;
      }
    }
    return notes;
  }

  // About 2 % of the records take the label fields of an earlier record of the same kind as
  // they were, and about 1 % in upper or lower case.
  void RepeatSomeLabels(Record& r) {
    const std::size_t labelFields = Kind(r.kind).labelFields;
    auto& seen = seen_[static_cast<int>(r.kind) - 1];
    const std::size_t roll = rng_.Below(100);
    if (roll < 3 && !seen.empty()) {
      const std::vector<std::string>& earlier = seen[rng_.Below(seen.size())];
      const bool upper = rng_.Percent(50);
      for (std::size_t i = 0; i < labelFields; ++i) {
        r.fields[i] = earlier[i];
        if (roll == 2)
          for (char& c : r.fields[i]) c = ChangeCase(c, upper);
      }
      return;
    }
    std::vector<std::string> head(r.fields.begin(),
                                  r.fields.begin() + static_cast<std::ptrdiff_t>(labelFields));
    if (seen.size() < kKept) seen.push_back(std::move(head));
    else seen[rng_.Below(kKept)] = std::move(head);
  }

  static constexpr std::size_t kKept = 4096;
  Rng rng_;
  std::string phone_;
  std::vector<std::vector<std::string>> seen_[3];
};

// The record as AppendRecord writes it: marker line, one line per field, the notes, CR LF each.
void WriteRecord(std::string& out, const Record& r) {
  out += MarkerLine(r.kind);
  out += "\r\n";
  for (const std::string& value : r.fields) out.append(value).append("\r\n");
  out.append(r.notes).append("\r\n");
}

int Generate(std::size_t count, std::uint64_t seed, const std::string& path) {
  const std::string part = path + ".part";  // a file cut short never takes the final name
  std::ofstream file(part, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::fprintf(stderr, "generate_contacts: cannot write %s\n", part.c_str());
    return 1;
  }
  ContactGenerator generator(seed);
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const Record r = generator.Next();
    RequireStorable(r);
    WriteRecord(out, r);
    if (out.size() >= (1u << 20)) {
      file.write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
  }
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "generate_contacts: writing %s failed\n", part.c_str());
    return 1;
  }
  std::filesystem::rename(part, path);
  return 0;
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: generate_contacts N SEED PATH\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long long count = std::strtoull(argv[1], &end, 10);
  if (*end) return std::fprintf(stderr, "generate_contacts: N must be a number\n"), 2;
  const unsigned long long seed = std::strtoull(argv[2], &end, 10);
  if (*end) return std::fprintf(stderr, "generate_contacts: SEED must be a number\n"), 2;
  try {
    return tolvane::bench::Generate(count, seed, argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_contacts: %s\n", e.what());
    return 1;
  }
}
