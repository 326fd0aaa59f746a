// The bodies of the REST query methods of Metodo. The call frame runs each one after connecting,
// starting the call's transaction and checking the access key; a body returns the reply text. A
// body's failure (a database error, a text that is not XML) ends the call in the frame's failure
// path, which answers "Error general: " + the message ("El XML recibido no es válido." for a
// document root of another name in the methods that read XML_ENVIO) and writes the error row.
//
// Replies are hand-built XML with CR alone as line end; every value placed in them has "&", "<"
// and ">" escaped. Check messages that end a call are plain texts, written as error rows too.
#pragma once

#include <string>

#include "restserver/call/query_call.h"

namespace tarv::rest::queries {

// Available stock (all warehouses) of each article key of the document XML_ENVIO ("Articulos"
// with "Articulo" items holding "Clave"): "<Articulos>" CR, per item "<Articulo>" CR "<Clave>" key
// "</Clave>" CR "<Existencia>" number "</Existencia>" CR "</Articulo>" CR, "</Articulos>". An
// item whose key is empty, unreadable, longer than 20 characters or unknown carries
// "<Existencia>0</Existencia>" and an "<Error>" line instead, gets an error row, and the other
// items go on. An empty XML_ENVIO answers "XML Incorrecto.".
std::string updateREST_EXISTENCIA_ARTICULOS(QueryCall& call);

// Stock detail of each article of the document XML_ENVIO, whose "Clave" items hold ERP article
// ids: "<Existencias>" CR, per item "<Articulo>" CR, its stock blocks (every keyed warehouse when
// ClaveAlmacen is empty, else the warehouse of that key; the empty block when there is none),
// "</Articulo>" CR; "</Existencias>". An item that names no article stays an empty "Articulo".
// An empty XML_ENVIO answers "XML Incorrecto.".
std::string updateREST_EXISTENCIAS_MULTIPLES(QueryCall& call);

// Stock detail of one article (ArticuloId, else the exact NombreArticulo) in the warehouse
// AlmacenId, else the one of the key ClaveAlmacen, else every keyed warehouse: "<Existencias>" CR
// + blocks + "</Existencias>". An unknown article or warehouse key answers its error text. A
// negative ArticuloId reads nothing and answers an empty text.
std::string updateREST_GET_EXISTENCIAS(QueryCall& call);

// Status of the documents the REST server created (QXTARV_PEDIDOS): the one of FOLIO (letter case
// ignored), or those dated FECHA_INICIO to FECHA_FINAL ("dd/mm/yyyy", both included) with the
// status Estatus (P, C, S, or T for all), each with the folio and date of its first linked
// document. Range checks answer their fixed messages.
std::string updateREST_GET_PEDIDOS(QueryCall& call);

// Every warehouse with its key and address, once per warehouse key ("<Almacenes>").
std::string updateREST_GET_ALMACENES(QueryCall& call);

// The price-list prices of the article ArticuloId, else of the one named NombreArticulo.
std::string updateREST_GET_LISTAS_PRECIOS(QueryCall& call);

// Discounts and price of Unidades of an article (ArticuloId, else by NombreArticulo) for a
// customer (ClienteId, else by NombreCliente; customer 0 when both are empty) at the ERP server's
// date and time. An unknown article or customer answers its error text.
std::string updateREST_GET_DESCUENTOS(QueryCall& call);

// The server's version: "<Version>" CR "<Numero>V2.02.10</Numero>" CR "</Version>" CR.
std::string updateREST_GET_CONSULTAR_VERSION(QueryCall& call);

// The last purchase date of an article (ArticuloId, else by NombreArticulo), in both elements of
// "<Articulo>"; empty for an article never bought. An unknown article answers its error text.
std::string updateREST_GET_INFOARTICULO(QueryCall& call);

// The ERP id of the warehouse, article or customer named exactly Nombre, by Catalogo "ALMACENES",
// "ARTICULOS" or "CLIENTES": "<Identificador>" id "</Identificador>". Any other Catalogo fails
// with a fixed message and runs no statement.
std::string updateREST_GET_IDENTIFICADOR(QueryCall& call);

}  // namespace tarv::rest::queries
