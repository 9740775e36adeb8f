/* The VORN grammar: statement trees from the lexer's tokens. Token codes
   are the lexer's (keywords by their identifier ids). */
%code requires {
#include "cv/mapmodel/scriptvalues.h"
}
%code {
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsymbols.h"

#define YYMAXDEPTH 100000
#define YYINITDEPTH 200

static VORNNode* gResult = nullptr;

static int vornlex() {
  const int token = VORNLex();
  vornlval = VORNTakeTokenValue();
  return token;
}

static void vornerror(const char* message) {
  VORNSyntaxError(std::strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow" : message);
}

static VORNNode* Drop(VORNNode* node) {
  FreeValueNode(node);
  return nullptr;
}

// A statement or operator node with its operands (nulls are skipped).
static VORNNode* Add(VORNNode* node, VORNNode* a, VORNNode* b = nullptr, VORNNode* c = nullptr,
                     VORNNode* d = nullptr, VORNNode* e = nullptr) {
  for (VORNNode* child : {a, b, c, d, e})
    if (child) AppendChild(node, child);
  return node;
}
static VORNNode* Op(int code, VORNNode* a, VORNNode* b = nullptr) { return Add(NewNode(VORN_KEYWORD, code), a, b); }
static VORNNode* Recode(VORNNode* keyword, int code) {
  keyword->code = code;
  return keyword;
}
// A keyword written where a name stands.
static VORNNode* AsName(VORNNode* keyword) {
  keyword->kind = VORN_IDENTIFIER;
  keyword->value.number = 0;
  return keyword;
}
// Blocks keep their last statement in the value while they are built, so
// that a long procedure is appended to in constant time.
static VORNNode* Append(VORNNode* block, VORNNode* statement) {
  if (!statement) return block;
  if (!block->value.target && block->child) {
    block->value.target = block->child;
    while (block->value.target->next) block->value.target = block->value.target->next;
  }
  if (block->value.target)
    block->value.target->next = statement;
  else
    block->child = statement;
  while (statement->next) statement = statement->next;
  block->value.target = statement;
  return block;
}
static VORNNode* Block(VORNNode* program) {
  if (!program->child) Append(program, VORNNewStatementNode(VK_REM));
  program->value.target = nullptr;
  return program;
}
static VORNNode* OneStatementBlock(VORNNode* statement) { return Block(Append(NewNode(VORN_PROGRAM, 0), statement)); }
// Expression lists of two or more become a ',' node.
static VORNNode* List(VORNNode* first, VORNNode* more) {
  if (!more) return first;
  first->next = more;
  return Op(',', first);
}
static VORNNode* Jump(VORNNode* node, VORNNode* target) {
  VORNNode* jump = node ? node : NewBlankNode();
  FreeValueNode(jump->child);
  jump->child = nullptr;
  jump->kind = VORN_JUMP;
  jump->code = 0;
  jump->value.target = target;
  return jump;
}
static int Label(int key, VORNNode* statement) {
  if (AddLabel(key, statement)) return 1;
  char text[600];
  if (key >= 0) {
    std::snprintf(text, sizeof text, "duplicate label `%d'", key);
  } else {
    const char* name = SymbolIdName(-key);
    std::snprintf(text, sizeof text, "duplicate label `%s'", name ? name : "");
  }
  VORNSyntaxError(text);
  return 0;
}
// A procedure defined inside the text is resolved at its end, where all
// of its labels are known: its blocks and jumps must be linked before it
// can run, and the text's own resolution does not reach into it.
static void Resolved(VORNNode* entry) {
  if (entry && entry->kind == 516) ResolveLabels(nullptr, reinterpret_cast<VORNProcedure*>(entry)->body, nullptr);
}
static int TypeCode(int id) { return id == VT_INT ? VT_INTEGER : id; }
static VORNNode* Declaration(VORNNode* type, VORNNode* ptr, VORNNode* name, VORNNode* dims) {
  type->code = TypeCode(type->code) + (ptr ? VORN_PTR_LEVEL : 0);
  Drop(ptr);
  if (dims) name->child = dims;
  type->child = name;
  return type;
}
static VORNNode* Subscripted(VORNNode* name, VORNNode* dims) {
  name->child = dims;
  return name;
}
static VORNNode* Member(VORNNode* name, VORNNode* dims, VORNNode* field) {
  name->child = dims ? dims : NewBlankNode();
  name->child->next = field;
  return name;
}
}

%expect 9
%define api.prefix {vorn}
%define api.value.type {VORNNode*}
%destructor { FreeValueNode($$); } <>

%token INT 257 REAL 258 STR 259 IDENT 260
%token ALIAS 261 CALL 262 RUN 263 R 264 STATUS 265 S 266 PRINT 267 P 268 LET 269 SYSTEM 270 SYS 271 GOTO 272
%token LOCAL 273 LOAD 274 GLOBAL 275 RFIELD 276 IMPORT 277 IF 278 THEN 279 ELSE 280 ENDIF 281 ENDDEFINE 282
%token ASK 283 CLEAR 284 QUIT 285 STOP 286 RETURN 287 CASE 288 INPUT 289 ONERROR 290 NOERROR 291 VORN 292
%token HELP 293 H 294 DELETE 295 DEL 296 DEFINE 297 DEF 298 M 299 N 300 C 301 UNDEFINE 302 TYPE 303
%token STATUS_SHOW 304 STATUS_S 305 STATUS_TITLE 306 STATUS_END 307 SEE 308 SHOW 309 RESET 310 LOG 311
%token START 312 LIST 313 DOC 314 DOC_END 315 REM 316 AND 317 OR 318 NOT 319 FOR 320 ENDFOR 321 WHILE 322
%token ENDWHILE 323 BY 324 TO 325 FUNCTION 326 STRUCTURE 327 MODEL 328 ENDMODEL 329 OVER 330 ON 331 PTR 332
%token KEY 333 PRINTF 334 EVAL 335 ELSEIF 336 VARARGS 337 TRY 338 ENDONERROR 339 Inherits 340 Class 341
%token ReadOnly 342 EndReadOnly 343 Private 344 EndPrivate 345 Method 346 DEBUG 347
%token LE_KEYWORD 348 NE_KEYWORD 349 GE_KEYWORD 350 NL 10

%left '|' '&' OR AND
%right '!' NOT
%left '+' '-'
%right UMINUS
%left '*' '/'
%right '^'

%%

top: program { gResult = $1; $$ = nullptr; }
   ;
program: %empty { $$ = NewNode(VORN_PROGRAM, 0); }
       | program line { $$ = Append($1, $2); }
       ;
line: end { $$ = nullptr; }
    | INT statement end { $$ = $2; if ($2 && !Label($1->code, $2)) { Drop($1); Drop($2); YYABORT; } Drop($1); }
    | name ':' statement end { $$ = $3; if ($3 && !Label(-$1->code, $3)) { Drop($1); Drop($3); YYABORT; } Drop($1); }
    | statement end { $$ = $1; }
    ;
block: program { $$ = Block($1); }
     ;
end: NL { $$ = nullptr; } | ';' { $$ = nullptr; }
   ;
name: IDENT | IMPORT { $$ = AsName($1); } | LOCAL { $$ = AsName($1); } | GLOBAL { $$ = AsName($1); }
    | ASK { $$ = AsName($1); } | MODEL { $$ = AsName($1); } | VORN { $$ = AsName($1); } | AND { $$ = AsName($1); }
    | OR { $$ = AsName($1); } | NOT { $$ = AsName($1); } | CALL { $$ = AsName($1); } | FOR { $$ = AsName($1); }
    | SEE { $$ = AsName($1); } | SHOW { $$ = AsName($1); } | S { $$ = AsName($1); } | R { $$ = AsName($1); }
    | BY { $$ = AsName($1); } | TO { $$ = AsName($1); } | DEF { $$ = AsName($1); } | M { $$ = AsName($1); }
    | N { $$ = AsName($1); } | C { $$ = AsName($1); } | TYPE { $$ = AsName($1); } | RESET { $$ = AsName($1); }
    | INPUT { $$ = AsName($1); } | FUNCTION { $$ = AsName($1); } | STRUCTURE { $$ = AsName($1); }
    | Class { $$ = AsName($1); } | ON { $$ = AsName($1); } | OVER { $$ = AsName($1); }
    | VARARGS { $$ = AsName($1); } | Inherits { $$ = AsName($1); } | TRY { $$ = AsName($1); }
    | DEBUG { $$ = AsName($1); }
    ;
aliaskw: RUN | STATUS | PRINT | LET | SYSTEM | GOTO | WHILE | IF | THEN | ENDIF | RFIELD | ENDFOR | ENDWHILE | QUIT
       | STOP | RETURN | CASE | ONERROR | HELP | DELETE | DEL | DEFINE | UNDEFINE | STATUS_SHOW | STATUS_TITLE
       | STATUS_END | DOC | DOC_END | ALIAS | ENDMODEL | START | LOG | LIST | REM | PTR | ReadOnly | EndReadOnly
       | Private | EndPrivate | CLEAR | ENDONERROR
       ;
aliasname: name | aliaskw { $$ = AsName($1); }
         ;
clause: %empty { $$ = nullptr; }
      | NOERROR { $$ = Recode($1, VK_ONERROR); }
      | ONERROR statement { $$ = Add($1, $2); }
      ;
redirect: %empty { $$ = nullptr; } | '>' target { $$ = Op('>', $2); }
        ;
optexpr: %empty { $$ = nullptr; } | expr
       ;
target: name dims { $$ = Subscripted($1, $2); } | member | chanref | mvarref
      ;
dims: %empty { $$ = nullptr; }
    | '(' exprlist ')' { $$ = $2; }
    | '(' ')' { $$ = nullptr; }
    | '[' exprlist ']' { $$ = $2; }
    ;
member: name dims '.' member { $$ = Member($1, $2, $4); }
      | name dims '.' name dims { $$ = Member($1, $2, Member($4, $5, nullptr)); }
      ;
exprlist: expr moreexprs { $$ = List($1, $2); }
        ;
moreexprs: %empty { $$ = nullptr; }
         | moreexprs ',' newlines expr { $$ = $1; if ($$) AppendSibling($$, $4); else $$ = $4; }
         ;
// Line ends carry no value: an empty rule would otherwise take whatever
// the stack slot above held, which an error's clean-up then frees.
newlines: %empty { $$ = nullptr; } | newlines NL { $$ = nullptr; }
        ;
expr: REAL | INT | name | STR
    | '-' expr %prec UMINUS { $$ = Op('-', NewNumberValue(0), $2); }
    | name '(' exprlist ')' { $$ = Subscripted($1, $3); }
    | name '[' exprlist ']' { $$ = Subscripted($1, $3); }
    | name '(' ')' { $$ = $1; }
    | expr '+' expr { $$ = Op('+', $1, $3); }
    | expr '-' expr { $$ = Op('-', $1, $3); }
    | expr '/' expr { $$ = Op('/', $1, $3); }
    | expr '^' expr { $$ = Op('^', $1, $3); }
    | expr '*' expr { $$ = Op('*', $1, $3); }
    | '(' expr ')' { $$ = $2; }
    | RFIELD '=' expr { $$ = Add($1, $3); }
    | '@' '(' exprlist ')' { $$ = Op('@', $3); }
    | member | chanref | mvarref
    | '@' name { $$ = Op('@', $2); }
    ;
chanref: '%' INT window { $$ = Op('%', $2, $3); }
       | '%' '{' expr '}' window { $$ = Op('%', $3, $5); }
       | '%' '{' expr ',' expr '}' window { $3->next = $5; $$ = Op('%', $3, $7); }
       ;
mvarref: '%' '%' INT window { $$ = Op(VK_MVAR_REF, $3, $4); }
       | '%' '%' '{' expr '}' window { $$ = Op(VK_MVAR_REF, $4, $6); }
       | '%' '%' '{' expr ',' expr '}' window { $4->next = $6; $$ = Op(VK_MVAR_REF, $4, $8); }
       ;
window: %empty { $$ = nullptr; }
      | '[' expr ',' expr ']' { $$ = Op('[', $2, $4); }
      | '(' expr ',' expr ')' { $$ = Op('(', $2, $4); }
      ;
cond: expr '=' expr { $$ = Op('=', $1, $3); }
    | expr '<' expr { $$ = Op('<', $1, $3); }
    | expr '>' expr { $$ = Op('>', $1, $3); }
    | expr '<' '>' expr { $$ = Op(VK_NE, $1, $4); }
    | expr '!' '=' expr { $$ = Op(VK_NE, $1, $4); }
    | expr '=' '>' expr { $$ = Op(VK_GE, $1, $4); }
    | expr '>' '=' expr { $$ = Op(VK_GE, $1, $4); }
    | expr '<' '=' expr { $$ = Op(VK_LE, $1, $4); }
    | expr '=' '<' expr { $$ = Op(VK_LE, $1, $4); }
    | expr '~' '=' expr { $$ = Op(VK_MATCH, $1, $4); }
    | expr '=' '~' expr { $$ = Op(VK_MATCH, $1, $4); }
    | cond '|' cond { $$ = Op('|', $1, $3); }
    | cond OR cond { Drop($2); $$ = Op('|', $1, $3); }
    | cond '&' cond { $$ = Op('&', $1, $3); }
    | cond AND cond { Drop($2); $$ = Op('&', $1, $3); }
    | '!' cond { $$ = Op('!', $2); }
    | NOT cond { Drop($1); $$ = Op('!', $2); }
    | '(' cond ')' { $$ = $2; }
    ;
params: name | params ',' name { $$ = $1; AppendSibling($$, $3); }
      ;
members: %empty { $$ = nullptr; }
       | members name ptr name dims end { $$ = $1; VORNNode* f = Declaration($2, $3, $4, $5); if ($$) AppendSibling($$, f); else $$ = f; }
       | members end { $$ = $1; }
       | members ReadOnly end members EndReadOnly end { Drop($5); $$ = $1; VORNNode* s = Add($2, $4); if ($$) AppendSibling($$, s); else $$ = s; }
       | members Private end members EndPrivate end { Drop($5); $$ = $1; VORNNode* s = Add($2, $4); if ($$) AppendSibling($$, s); else $$ = s; }
       | members REM STR end { Drop($2); Drop($3); $$ = $1; }
       | members '!' STR end { Drop($3); $$ = $1; }
       ;
ptr: %empty { $$ = nullptr; } | PTR
   ;
decl: declname dims { $$ = Subscripted($1, $2); }
    | name ptr declname dims { $$ = Declaration($1, $2, $3, $4); $$->value.number = 1.0; }
    ;
/* A declared variable may also be named P or H (LOCAL DOUBLE PTR p): no
   statement can begin there, so the short keywords are names. */
declname: name | P { $$ = AsName($1); } | H { $$ = AsName($1); }
        ;
decls: decl | decls ',' decl { $$ = $1; AppendSibling($$, $3); }
     ;
casetarget: expr ';' INT { $$ = Add($3, $1); }
          | expr ';' name { $$ = Add($3, $1); }
          ;
targets: casetarget | targets ',' casetarget { $$ = $1; AppendSibling($$, $3); }
       ;
elseifs: %empty { $$ = nullptr; }
       | ELSE end block { Drop($1); $$ = $3; }
       | ELSEIF cond THEN end block elseifs { Drop($3); $$ = Add($1, $2, $5, $6); }
       ;
modelon: %empty { $$ = nullptr; }
       | ON expr { $$ = Add($1, $2); }
       | ON expr OVER exprlist { $$ = Add($1, $2, Add($3, $4)); }
       ;
prompt: %empty { $$ = nullptr; } | STR
      ;
targetlist: target | targetlist ',' target { $$ = $1; AppendSibling($$, $3); }
          ;
debugcmd: name | LIST | CLEAR | QUIT
        ;
debugargs: %empty { $$ = nullptr; }
         | name | INT
         | name name { $$ = $1; $1->next = $2; }
         | STR name { $$ = $1; $1->next = $2; }
         | STR INT { $$ = $1; $1->next = $2; }
         | name INT { $$ = $1; $1->next = $2; }
         | ONERROR
         ;
run: RUN | R { $$ = Recode($1, VK_RUN); }
   ;
define: DEFINE | DEF { $$ = Recode($1, VK_DEFINE); }
      ;
helpopt: %empty { $$ = nullptr; } | ',' expr { $$ = $2; }
       ;
status_s: STATUS_SHOW | STATUS_S { $$ = Recode($1, VK_STATUS_SHOW); }
        ;
print: PRINT | P { $$ = Recode($1, VK_PRINT); }
     ;
statement: REM STR { Drop($2); $$ = $1; }
    | '!' STR { Drop($2); $$ = VORNNewStatementNode(VK_REM); }
    | DOC STR { $$ = Add($1, $2); }
    | KEY STR { $$ = Add($1, $2); }
    | HELP STR { $$ = Add($1, $2); }
    | H STR { $$ = Add(Recode($1, VK_HELP), $2); }
    | '?' STR { $$ = Add(VORNNewStatementNode(VK_HELP), $2); }
    | EVAL expr clause { $$ = Add($1, $2, $3); }
    | ALIAS aliasname expr { $$ = Add($1, $2, $3); }
    | ALIAS aliasname { $$ = Add($1, $2); }
    | ALIAS
    | run name optexpr redirect clause { $$ = Add($1, $2, $3 ? $3 : NewStringValue(""), $4, $5); }
    | run STR optexpr redirect clause { $$ = Add($1, $2, $3 ? $3 : NewStringValue(""), $4, $5); }
    | LOG START optexpr { $$ = Add($1, $2, $3); }
    | LOG STOP { $$ = Add($1, $2); }
    | LOG LIST { $$ = Add($1, $2); }
    | LOG DELETE { $$ = Add($1, $2); }
    | LOG expr { $$ = Add($1, $2); }
    | STATUS name clause { $$ = Add($1, $2, $3); }
    | S name clause { $$ = Add(Recode($1, VK_STATUS), $2, $3); }
    | LOAD expr { $$ = Add($1, $2); }
    | SYSTEM expr redirect clause { $$ = Add($1, $2, $3, $4); }
    | SYS expr redirect clause { $$ = Add(Recode($1, VK_SYSTEM), $2, $3, $4); }
    | UNDEFINE name { $$ = Add($1, $2); }
    | define name '=' M ',' expr helpopt { $$ = Add($1, $2, $4, $6, $7); }
    | define name '=' C ',' expr helpopt { $$ = Add($1, $2, $4, $6, $7); }
    | define name '=' N ',' expr ',' expr ',' expr helpopt { $$ = Add($1, $2, $4, $6, $8); AppendChild($$, $10); if ($11) AppendChild($$, $11); }
    | define FUNCTION name '(' params ')' end block ENDDEFINE { Resolved(DefineProcedure($3->code, $5, $8, 0)); Drop($1); Drop($2); Drop($3); Drop($9); $$ = nullptr; }
    | define FUNCTION name '(' ')' end block ENDDEFINE { Resolved(DefineProcedure($3->code, nullptr, $7, 0)); Drop($1); Drop($2); Drop($3); Drop($8); $$ = nullptr; }
    | define Method name '(' params ')' ON name end block ENDDEFINE { Resolved(DefineProcedure($3->code, $5, $10, $8->code)); Drop($1); Drop($2); Drop($3); Drop($7); Drop($8); Drop($11); $$ = nullptr; }
    | define Method name '(' ')' ON name end block ENDDEFINE { Resolved(DefineProcedure($3->code, nullptr, $9, $7->code)); Drop($1); Drop($2); Drop($3); Drop($6); Drop($7); Drop($10); $$ = nullptr; }
    | define Class name end members ENDDEFINE { VORNDeclareClass($3->code, $5, 0); Drop($1); Drop($2); Drop($3); Drop($6); $$ = nullptr; }
    | define Class name Inherits name end members ENDDEFINE { VORNDeclareClass($3->code, $7, $5->code); Drop($1); Drop($2); Drop($3); Drop($4); Drop($5); Drop($8); $$ = nullptr; }
    | define STRUCTURE name end members ENDDEFINE { VORNDeclareClass($3->code, $5, 0); Drop($1); Drop($2); Drop($3); Drop($6); $$ = nullptr; }
    | SEE name { $$ = Add($1, $2); }
    | SEE name define { $$ = Add($1, $2, $3); }
    | LET target '=' exprlist clause { $$ = Add($1, $2, $4, $5); }
    | LET target '=' clause { $$ = Add($1, $2, $4); }
    | target '=' exprlist clause { $$ = Add(VORNNewStatementNode(VK_LET), $1, $3, $4); }
    | target '=' clause { $$ = Add(VORNNewStatementNode(VK_LET), $1, $3); }
    | MODEL modelon end block ENDMODEL {
        $$ = Add($1, $2);
        Append($4, Add($5, Jump(nullptr, $$)));
        $4->value.target = nullptr;
        AppendChild($$, $4);
      }
    | RETURN
    | RETURN '(' expr ')' { $$ = Add($1, $3); }
    | GOTO name { $$ = Add($1, $2); }
    | GOTO INT { $$ = Add($1, $2); }
    | CALL name '(' exprlist ')' redirect clause { $$ = Add($1, $2, $4, $6, $7); }
    | CALL name '(' ')' redirect clause { $$ = Add($1, $2, $5, $6); }
    | CALL name redirect clause { $$ = Add($1, $2, $3, $4); }
    | CALL member redirect clause { $$ = Add($1, $2, $3, $4); }
    | QUIT | VORN | STOP | DOC_END | RESET | STATUS_END
    | ASK prompt targetlist clause { $$ = Add($1, $2, $3, $4); }
    | INPUT prompt targetlist clause { $$ = Add($1, $2, $3, $4); }
    | TRY end block ONERROR end block ENDONERROR { Drop($7); Append($3, $4); $3->value.target = nullptr; $$ = Add($1, $3, $6); }
    | DEBUG debugcmd debugargs { $$ = Add($1, $2, $3); }
    | CASE '(' expr ')' targets { $$ = Add($1, $3, $5); }
    | IF cond statement { $$ = Add($1, $2, OneStatementBlock($3)); }
    | IF cond statement ELSE statement { Drop($4); $$ = Add($1, $2, OneStatementBlock($3), OneStatementBlock($5)); }
    | IF cond THEN end block elseifs ENDIF { Drop($3); Drop($7); $$ = Add($1, $2, $5, $6); }
    | FOR target '=' expr to by end block ENDFOR {
        $$ = Add($1, $2, $4, $5 ? $5 : NewBlankNode(), $6 ? $6 : NewNumberValue(1));
        Append($8, Add($9, Jump(nullptr, $$)));
        $8->value.target = nullptr;
        AppendChild($$, $8);
      }
    | WHILE cond end block ENDWHILE {
        $$ = Add($1, $2);
        Append($4, Jump($5, $$));
        $4->value.target = nullptr;
        AppendChild($$, $4);
      }
    | IMPORT decls { $$ = Add($1, $2); }
    | LOCAL decls { $$ = Add($1, $2); }
    | GLOBAL decls { $$ = Add($1, $2); }
    | DELETE expr clause { $$ = Add($1, $2, $3); }
    | DEL expr clause { $$ = Add(Recode($1, VK_DELETE), $2, $3); }
    | SHOW name { $$ = Add($1, $2); }
    | SHOW name expr { $$ = Add($1, $2, $3); }
    | SHOW name expr ',' expr { $$ = Add($1, $2, $3, $5); }
    | print exprlist redirect { $$ = Add($1, $2, $3); }
    | print
    | PRINTF exprlist redirect { $$ = Add($1, $2, $3); }
    | STATUS_TITLE expr { $$ = Add($1, $2); }
    | status_s name { $$ = Add($1, $2); }
    | status_s name expr { $$ = Add($1, $2, $3); }
    | status_s name expr ',' expr { $$ = Add($1, $2, $3, $5); }
    ;
to: %empty { $$ = nullptr; } | TO expr { Drop($1); $$ = $2; }
  ;
by: %empty { $$ = nullptr; } | BY expr { Drop($1); $$ = $2; }
  ;

%%

int VORNParse() {
  FreeValueNode(gResult);
  gResult = nullptr;
  if (vornparse() != 0) {
    FreeValueNode(gResult);
    gResult = nullptr;
    return 1;
  }
  return 0;
}

VORNNode* VORNTakeParseResult() {
  VORNNode* result = gResult;
  gResult = nullptr;
  return result;
}
